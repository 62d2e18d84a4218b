-- Plattwart database for PostgreSQL, schema version 3. Makes a new database or brings an earlier one
-- (version 2, or the two tables alone, with or without the history index) to this version; running it again changes nothing.
-- Run it as the tables' owner, then schema/postgresql-roles.sql:
--   psql -d plattwart -v ON_ERROR_STOP=1 -f schema/postgresql.sql
-- It runs in one transaction; recordings wait while it runs. It stops at its first error, with or without
-- ON_ERROR_STOP on the command line.
\set ON_ERROR_STOP on
BEGIN;
-- Only warnings: "already exists, skipping" is what running it again means.
SET LOCAL client_min_messages = warning;

CREATE TABLE IF NOT EXISTS Server (
    ID     integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    Server varchar(50) NOT NULL UNIQUE
);
-- IDs come from the sequence only, which stays above every ID: an ID given by hand would be the next new
-- machine's and fail its first run.
DO $$
DECLARE
    folge text := pg_get_serial_sequence('server', 'id');
    hoechste integer;
    letzte bigint;
BEGIN
    IF EXISTS (SELECT FROM information_schema.columns WHERE table_schema = current_schema()
               AND table_name = 'server' AND column_name = 'id' AND identity_generation = 'BY DEFAULT') THEN
        ALTER TABLE Server ALTER COLUMN ID SET GENERATED ALWAYS;
    END IF;
    SELECT max(ID) INTO hoechste FROM Server;
    EXECUTE format('SELECT last_value FROM %s', folge) INTO letzte;
    IF hoechste >= letzte THEN
        PERFORM setval(folge, hoechste);
    END IF;
END
$$;

CREATE TABLE IF NOT EXISTS Laufwerke (
    ServerID   integer NOT NULL,
    Datum      date NOT NULL,
    Zeit       time(0) NOT NULL,
    Laufwerk   varchar(2),
    Kapazitaet bigint,
    Frei       bigint
);
-- Recordings wait from here to the end, so the rebuild below sees every row.
LOCK TABLE Laufwerke IN SHARE ROW EXCLUSIVE MODE;

-- MB in 64 bits: a volume above 2 PB does not fit into integer.
DO $$
BEGIN
    IF EXISTS (SELECT FROM information_schema.columns WHERE table_schema = current_schema()
               AND table_name = 'laufwerke' AND column_name IN ('kapazitaet', 'frei') AND data_type = 'integer') THEN
        ALTER TABLE Laufwerke ALTER COLUMN Kapazitaet TYPE bigint, ALTER COLUMN Frei TYPE bigint;
    END IF;
END
$$;

-- The viewer selects one day at a time.
CREATE INDEX IF NOT EXISTS Laufwerke_Datum ON Laufwerke (Datum);
-- The history of one drive: its rows by machine, letter and day.
CREATE INDEX IF NOT EXISTS Laufwerke_ServerID_Laufwerk_Datum ON Laufwerke (ServerID, Laufwerk, Datum);

-- The file counts of a recording (total and free, as the file system reports them to the recorder's user):
-- one row beside its row of Laufwerke, of the same machine, day, time and letter, only where the file system
-- limits them. Laufwerke keeps its six columns, which recorders of the earlier kind fill by position.
CREATE TABLE IF NOT EXISTS Dateizahlen (
    ServerID    integer NOT NULL,
    Datum       date NOT NULL,
    Zeit        time(0) NOT NULL,
    Laufwerk    varchar(2) NOT NULL,
    Dateien     bigint NOT NULL,
    DateienFrei bigint NOT NULL
);
-- Readers take the counts of the recordings of a few days.
CREATE INDEX IF NOT EXISTS Dateizahlen_Datum ON Dateizahlen (Datum, ServerID, Laufwerk, Zeit);

-- The version of this schema: one row.
CREATE TABLE IF NOT EXISTS Schemaversion (
    Version integer NOT NULL
);

-- One row per machine and letter, kept by the trigger below from Laufwerke, which stays the record: the
-- drive's latest recording, and in Tage the last recording of each day of the window up to its day, oldest
-- first, separated by blanks: days before Datum ':' Frei, then ':' Kapazitaet where it differs from the
-- entry before (the first entry's "before" is NULL); an empty value is NULL.
CREATE TABLE IF NOT EXISTS Laufwerksstand (
    ServerID   integer NOT NULL,
    Laufwerk   varchar(2) NOT NULL,
    Datum      date NOT NULL,
    Zeit       time(0) NOT NULL,
    Kapazitaet bigint,
    Frei       bigint,
    Tage       text NOT NULL,
    PRIMARY KEY (ServerID, Laufwerk)
);

-- The window: how many days up to a drive's latest day, that day included, Tage keeps.
CREATE OR REPLACE VIEW Laufwerksstand_Fenster AS SELECT 90 AS AnzahlTage;

-- The last recording of each day of a drive: of the day's recordings the latest by Zeit, of two at one
-- time the one with less free space, then less capacity, a missing value counting as the least.
CREATE OR REPLACE VIEW Laufwerke_Tagesstand AS
SELECT DISTINCT ON (ServerID, Laufwerk, Datum) ServerID, Laufwerk, Datum, Zeit, Kapazitaet, Frei FROM Laufwerke
ORDER BY ServerID, Laufwerk, Datum, Zeit DESC, Frei NULLS FIRST, Kapazitaet NULLS FIRST;

-- What Laufwerksstand holds, computed from Laufwerke: the trigger and the rebuild below read it for the
-- drives a statement touched and for all. The latest recording is the last of the drive's latest day, the
-- window's last entry.
CREATE OR REPLACE VIEW Laufwerksstand_Berechnet AS
SELECT k.ServerID, k.Laufwerk, k.Datum, t.Zeit, t.Kapazitaet, t.Frei, t.Tage
FROM (SELECT ServerID, Laufwerk, max(Datum) AS Datum FROM Laufwerke WHERE Laufwerk IS NOT NULL
      GROUP BY ServerID, Laufwerk) k
CROSS JOIN LATERAL (
    SELECT (max(d.Zeit) FILTER (WHERE d.Datum = k.Datum))::time(0) AS Zeit,
        max(d.Kapazitaet) FILTER (WHERE d.Datum = k.Datum) AS Kapazitaet,
        max(d.Frei) FILTER (WHERE d.Datum = k.Datum) AS Frei,
        string_agg((k.Datum - d.Datum) || ':' || coalesce(d.Frei::text, '')
               || CASE WHEN d.Kapazitaet IS NOT DISTINCT FROM d.Vorher THEN '' ELSE ':' || coalesce(d.Kapazitaet::text, '') END,
               ' ' ORDER BY d.Datum) AS Tage
    FROM (SELECT e.Datum, e.Zeit, e.Frei, e.Kapazitaet, lag(e.Kapazitaet) OVER (ORDER BY e.Datum) AS Vorher
          FROM Laufwerke_Tagesstand e CROSS JOIN Laufwerksstand_Fenster f
          WHERE e.ServerID = k.ServerID AND e.Laufwerk = k.Laufwerk
            AND e.Datum BETWEEN k.Datum - (f.AnzahlTage - 1) AND k.Datum) d) t;

DROP FUNCTION IF EXISTS Laufwerksstand_Neu(integer, varchar);

-- The rows of the drives that one statement touched, computed anew; bisDatum is the latest day of a
-- drive's touched rows. Two transactions that change one drive take their turns on its row, locked in
-- one order so that two never wait for each other in a circle, and decide once they hold it, so that the
-- later one sees what the earlier one wrote. A drive's first recording adds a row with the least day to
-- lock; a row lock needs the right to change Laufwerksstand, which no login but its owner has. A drive's
-- row is changed in place, and only where its values change; it is deleted with the drive's last rows.
-- Touched rows before the window of the drive's latest day change nothing there.
CREATE OR REPLACE FUNCTION Laufwerksstand_Neu(zuServer integer[], zuLaufwerk varchar[], bisDatum date[],
                                              neueLaufwerke boolean) RETURNS void
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
DECLARE
    gesperrt integer;
BEGIN
    -- A row that the transaction it waited for deleted (with its drive's last rows) is added again.
    LOOP
        IF neueLaufwerke THEN
            INSERT INTO Laufwerksstand (ServerID, Laufwerk, Datum, Zeit, Tage)
            SELECT k.ServerID, k.Laufwerk, '-infinity', '00:00', '' FROM unnest(zuServer, zuLaufwerk) k(ServerID, Laufwerk)
            ORDER BY 1, 2 ON CONFLICT DO NOTHING;
        END IF;
        SELECT count(*) INTO gesperrt FROM (
            SELECT FROM Laufwerksstand s INNER JOIN unnest(zuServer, zuLaufwerk) k(ServerID, Laufwerk)
                ON s.ServerID = k.ServerID AND s.Laufwerk = k.Laufwerk
            ORDER BY s.ServerID, s.Laufwerk FOR UPDATE OF s) z;
        EXIT WHEN NOT neueLaufwerke OR gesperrt = cardinality(zuServer);
    END LOOP;

    UPDATE Laufwerksstand s SET Datum = b.Datum, Zeit = b.Zeit, Kapazitaet = b.Kapazitaet, Frei = b.Frei, Tage = b.Tage
    FROM unnest(zuServer, zuLaufwerk, bisDatum) k(ServerID, Laufwerk, Datum)
    CROSS JOIN Laufwerksstand_Fenster f
    -- OFFSET 0 keeps the drive's test inside the view, which then reads that drive's rows alone.
    CROSS JOIN LATERAL (SELECT * FROM Laufwerksstand_Berechnet b
                        WHERE b.ServerID = k.ServerID AND b.Laufwerk = k.Laufwerk OFFSET 0) b
    WHERE s.ServerID = k.ServerID AND s.Laufwerk = k.Laufwerk AND k.Datum >= s.Datum - (f.AnzahlTage - 1)
      AND (s.Datum, s.Zeit, s.Kapazitaet, s.Frei, s.Tage) IS DISTINCT FROM (b.Datum, b.Zeit, b.Kapazitaet, b.Frei, b.Tage);
    DELETE FROM Laufwerksstand s USING unnest(zuServer, zuLaufwerk) k(ServerID, Laufwerk)
    WHERE s.ServerID = k.ServerID AND s.Laufwerk = k.Laufwerk
      AND NOT EXISTS (SELECT FROM Laufwerke l WHERE l.ServerID = k.ServerID AND l.Laufwerk = k.Laufwerk);
END
$$;

-- After each statement that changes Laufwerke, in its transaction, whoever writes: the rows of the drives
-- it touched, all at once; none after TRUNCATE. A row dated after tomorrow by the database's clock is
-- refused: it would stand as its drive's latest over every real recording to come. It runs with the rights
-- of its owner, the tables' owner: the recorder's role needs none on Laufwerksstand.
CREATE OR REPLACE FUNCTION Laufwerksstand_Nachfuehren() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    zuServer integer[];
    zuLaufwerk varchar[];
    bisDatum date[];
    spaeteste date;
BEGIN
    IF TG_OP = 'TRUNCATE' THEN
        DELETE FROM Laufwerksstand;
        RETURN NULL;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        SELECT max(Datum) INTO spaeteste FROM Neu;
        IF spaeteste > CURRENT_DATE + 1 THEN
            RAISE EXCEPTION USING ERRCODE = 'PWZ01',
                MESSAGE = format('Laufwerke: Eine Zeile vom %s liegt nach dem morgigen Tag der Datenbank (heute %s).',
                                 spaeteste, CURRENT_DATE);
        END IF;
    END IF;
    IF TG_OP = 'INSERT' THEN
        SELECT array_agg(ServerID), array_agg(Laufwerk), array_agg(Datum) INTO zuServer, zuLaufwerk, bisDatum
        FROM (SELECT ServerID, Laufwerk, max(Datum) AS Datum FROM Neu WHERE Laufwerk IS NOT NULL GROUP BY 1, 2) k;
    ELSIF TG_OP = 'DELETE' THEN
        SELECT array_agg(ServerID), array_agg(Laufwerk), array_agg(Datum) INTO zuServer, zuLaufwerk, bisDatum
        FROM (SELECT ServerID, Laufwerk, max(Datum) AS Datum FROM Alt WHERE Laufwerk IS NOT NULL GROUP BY 1, 2) k;
    ELSE
        SELECT array_agg(ServerID), array_agg(Laufwerk), array_agg(date 'infinity') INTO zuServer, zuLaufwerk, bisDatum
        FROM (SELECT ServerID, Laufwerk FROM Alt WHERE Laufwerk IS NOT NULL
              UNION SELECT ServerID, Laufwerk FROM Neu WHERE Laufwerk IS NOT NULL) k;
    END IF;
    IF zuServer IS NOT NULL THEN
        PERFORM Laufwerksstand_Neu(zuServer, zuLaufwerk, bisDatum, TG_OP <> 'DELETE');
    END IF;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION Laufwerksstand_Neu(integer[], varchar[], date[], boolean), Laufwerksstand_Nachfuehren()
    FROM PUBLIC;

CREATE OR REPLACE TRIGGER Laufwerksstand_Einfuegen AFTER INSERT ON Laufwerke
    REFERENCING NEW TABLE AS Neu FOR EACH STATEMENT EXECUTE FUNCTION Laufwerksstand_Nachfuehren();
CREATE OR REPLACE TRIGGER Laufwerksstand_Loeschen AFTER DELETE ON Laufwerke
    REFERENCING OLD TABLE AS Alt FOR EACH STATEMENT EXECUTE FUNCTION Laufwerksstand_Nachfuehren();
CREATE OR REPLACE TRIGGER Laufwerksstand_Aendern AFTER UPDATE ON Laufwerke
    REFERENCING OLD TABLE AS Alt NEW TABLE AS Neu FOR EACH STATEMENT EXECUTE FUNCTION Laufwerksstand_Nachfuehren();
CREATE OR REPLACE TRIGGER Laufwerksstand_Leeren AFTER TRUNCATE ON Laufwerke
    FOR EACH STATEMENT EXECUTE FUNCTION Laufwerksstand_Nachfuehren();

-- The forecast of a drive as of its latest day, kept by whoever computed it (the recorder in its recording,
-- plattwart-report prognosen for the rest), so that readers need not compute it again. Methode is the version
-- of the method that made it: a reader of another version computes its own. Ergebnis and Beginn are the
-- method's outcome and start, TageBisVoll, TageFruehestens and TageSpaetestens count from Datum, the trends
-- are MB per day. Beschleunigt (1: filling speeds up) and Unabsehbar (1: full only beyond what the days
-- carry) are truth values; Stufe (MB), StufeTage and StufenPassen describe a drive that fills in steps (NULL
-- for one that does not); Wechseltag is the day of the last change of capacity that the trend reads across.
-- The trigger below clears it with each change of the drive's row in Laufwerksstand, which each change of its
-- days brings: a kept forecast never outlives its days.
CREATE TABLE IF NOT EXISTS Prognosen (
    ServerID        integer NOT NULL,
    Laufwerk        varchar(2) NOT NULL,
    Datum           date NOT NULL,
    Methode         integer NOT NULL,
    Ergebnis        integer NOT NULL,
    ErsterTag       date,
    Beginn          integer NOT NULL,
    Bereinigungen   integer NOT NULL,
    Ausreisser      integer NOT NULL,
    TageBisVoll     integer,
    TageFruehestens integer,
    TageSpaetestens integer,
    Trend           double precision NOT NULL,
    TrendSteilste   double precision NOT NULL,
    TrendFlachste   double precision NOT NULL,
    Beschleunigt    integer NOT NULL,
    Unabsehbar      integer NOT NULL,
    Stufe           double precision,
    StufeTage       integer,
    StufenPassen    integer,
    Wechseltag      date,
    PRIMARY KEY (ServerID, Laufwerk)
);

-- After each statement that deletes or changes rows of Laufwerksstand: the kept forecasts of their drives
-- go. It runs with the rights of its owner, so that whoever changes Laufwerke needs none on Prognosen.
CREATE OR REPLACE FUNCTION Prognosen_Leeren() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF TG_OP = 'TRUNCATE' THEN
        TRUNCATE Prognosen;
    ELSE
        DELETE FROM Prognosen p USING Alt a WHERE p.ServerID = a.ServerID AND p.Laufwerk = a.Laufwerk;
    END IF;
    RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER Prognosen_Loeschen AFTER DELETE ON Laufwerksstand
    REFERENCING OLD TABLE AS Alt FOR EACH STATEMENT EXECUTE FUNCTION Prognosen_Leeren();
CREATE OR REPLACE TRIGGER Prognosen_Aendern AFTER UPDATE ON Laufwerksstand
    REFERENCING OLD TABLE AS Alt FOR EACH STATEMENT EXECUTE FUNCTION Prognosen_Leeren();
CREATE OR REPLACE TRIGGER Prognosen_Leeren AFTER TRUNCATE ON Laufwerksstand
    FOR EACH STATEMENT EXECUTE FUNCTION Prognosen_Leeren();

-- The recorder's read for its kept forecasts: the rows of Laufwerksstand of its machine that its own
-- transaction has just written, and no other.
CREATE OR REPLACE FUNCTION Prognose_Tage(zuServer integer)
RETURNS TABLE (Laufwerk varchar, Datum date, Tage text)
LANGUAGE sql SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT s.Laufwerk, s.Datum, s.Tage FROM Laufwerksstand s
    WHERE s.ServerID = zuServer AND s.xmin = pg_current_xact_id()::xid;
$$;

-- Keeps a forecast computed from the days zuTage of a drive's latest day zuDatum, only while Laufwerksstand
-- holds exactly those days. The row is locked until the transaction ends: a change of the drive waits for it
-- and then clears the forecast, so that none outlives its days.
CREATE OR REPLACE FUNCTION Prognose_Behalten(zuServer integer, zuLaufwerk varchar, zuDatum date, zuTage text,
    zuMethode integer, zuErgebnis integer, zuErsterTag date, zuBeginn integer, zuBereinigungen integer,
    zuAusreisser integer, zuTageBisVoll integer, zuTageFruehestens integer, zuTageSpaetestens integer,
    zuTrend double precision, zuTrendSteilste double precision, zuTrendFlachste double precision,
    zuBeschleunigt integer, zuUnabsehbar integer, zuStufe double precision, zuStufeTage integer,
    zuStufenPassen integer, zuWechseltag date) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = public, pg_temp AS $$
    INSERT INTO Prognosen
    SELECT s.ServerID, s.Laufwerk, s.Datum, zuMethode, zuErgebnis, zuErsterTag, zuBeginn, zuBereinigungen,
        zuAusreisser, zuTageBisVoll, zuTageFruehestens, zuTageSpaetestens, zuTrend, zuTrendSteilste, zuTrendFlachste,
        zuBeschleunigt, zuUnabsehbar, zuStufe, zuStufeTage, zuStufenPassen, zuWechseltag
    FROM Laufwerksstand s
    WHERE s.ServerID = zuServer AND s.Laufwerk = zuLaufwerk AND s.Datum = zuDatum AND s.Tage = zuTage
    FOR SHARE
    ON CONFLICT (ServerID, Laufwerk) DO UPDATE SET Datum = EXCLUDED.Datum, Methode = EXCLUDED.Methode,
        Ergebnis = EXCLUDED.Ergebnis, ErsterTag = EXCLUDED.ErsterTag, Beginn = EXCLUDED.Beginn,
        Bereinigungen = EXCLUDED.Bereinigungen, Ausreisser = EXCLUDED.Ausreisser,
        TageBisVoll = EXCLUDED.TageBisVoll, TageFruehestens = EXCLUDED.TageFruehestens,
        TageSpaetestens = EXCLUDED.TageSpaetestens, Trend = EXCLUDED.Trend,
        TrendSteilste = EXCLUDED.TrendSteilste, TrendFlachste = EXCLUDED.TrendFlachste,
        Beschleunigt = EXCLUDED.Beschleunigt, Unabsehbar = EXCLUDED.Unabsehbar, Stufe = EXCLUDED.Stufe,
        StufeTage = EXCLUDED.StufeTage, StufenPassen = EXCLUDED.StufenPassen, Wechseltag = EXCLUDED.Wechseltag;
$$;
REVOKE ALL ON FUNCTION Prognosen_Leeren(), Prognose_Tage(integer),
    Prognose_Behalten(integer, varchar, date, text, integer, integer, date, integer, integer, integer, integer,
                      integer, integer, double precision, double precision, double precision, integer, integer,
                      double precision, integer, integer, date) FROM PUBLIC;

-- The rebuild: every drive at once from Laufwerke; no forecast kept before it stays.
TRUNCATE Prognosen;
TRUNCATE Laufwerksstand;
INSERT INTO Laufwerksstand SELECT * FROM Laufwerksstand_Berechnet;

-- Rows stored before the refusal above that lie ahead still stand as their drives' latest: named, not deleted.
DO $$
DECLARE
    voraus bigint := (SELECT count(*) FROM Laufwerke WHERE Datum > CURRENT_DATE + 1);
BEGIN
    IF voraus > 0 THEN
        RAISE WARNING 'Laufwerke hält % Zeilen nach morgen; sie stehen vor jeder echten Aufzeichnung ihres Laufwerks.',
            voraus USING HINT = 'Löschen: DELETE FROM Laufwerke WHERE Datum > CURRENT_DATE + 1';
    END IF;
END
$$;

TRUNCATE Schemaversion;
INSERT INTO Schemaversion (Version) VALUES (3);

COMMIT;
