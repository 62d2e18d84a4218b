-- Plattwart database for SQLite, schema version 3. Makes a new database or brings an earlier one (version 2,
-- or the two tables alone, with or without the history index) to this version; running it again changes
-- nothing:
--   sqlite3 plattwart.db < schema/sqlite.sql
-- It runs in one transaction, waiting up to a minute for a recording in progress, and stops at its first
-- error, whatever the command line says; it prints nothing but errors.
-- Datum is stored as 'YYYY-MM-DD', Zeit as 'HH:MM:SS' (local time).
.bail on
.mode off
-- The wait comes first: switching to WAL, too, needs the file for a moment while a recording may hold it.
.timeout 60000
PRAGMA journal_mode = WAL;

BEGIN IMMEDIATE;

CREATE TABLE IF NOT EXISTS Server (
    ID     INTEGER PRIMARY KEY AUTOINCREMENT,
    Server VARCHAR(50) NOT NULL UNIQUE
);

CREATE TABLE IF NOT EXISTS Laufwerke (
    ServerID   INTEGER NOT NULL,
    Datum      DATE NOT NULL,
    Zeit       TIME NOT NULL,
    Laufwerk   VARCHAR(2),
    Kapazitaet INTEGER,
    Frei       INTEGER
);

-- The viewer selects one day at a time.
CREATE INDEX IF NOT EXISTS Laufwerke_Datum ON Laufwerke (Datum);
-- The history of one drive: its rows by machine, letter and day.
CREATE INDEX IF NOT EXISTS Laufwerke_ServerID_Laufwerk_Datum ON Laufwerke (ServerID, Laufwerk, Datum);

-- The file counts of a recording (total and free, as the file system reports them to the recorder's user):
-- one row beside its row of Laufwerke, of the same machine, day, time and letter, only where the file system
-- limits them. Laufwerke keeps its six columns, which recorders of the earlier kind fill by position.
CREATE TABLE IF NOT EXISTS Dateizahlen (
    ServerID    INTEGER NOT NULL,
    Datum       DATE NOT NULL,
    Zeit        TIME NOT NULL,
    Laufwerk    VARCHAR(2) NOT NULL,
    Dateien     INTEGER NOT NULL,
    DateienFrei INTEGER NOT NULL
);
-- Readers take the counts of the recordings of a few days.
CREATE INDEX IF NOT EXISTS Dateizahlen_Datum ON Dateizahlen (Datum, ServerID, Laufwerk, Zeit);

-- The version of this schema: one row.
CREATE TABLE IF NOT EXISTS Schemaversion (
    Version INTEGER NOT NULL
);

-- One row per machine and letter, kept by the triggers below from Laufwerke, which stays the record: the
-- drive's latest recording, and in Tage the last recording of each day of the window up to its day, oldest
-- first, separated by blanks: days before Datum ':' Frei, then ':' Kapazitaet where it differs from the
-- entry before (the first entry's "before" is NULL); an empty value is NULL.
CREATE TABLE IF NOT EXISTS Laufwerksstand (
    ServerID   INTEGER NOT NULL,
    Laufwerk   VARCHAR(2) NOT NULL,
    Datum      DATE NOT NULL,
    Zeit       TIME NOT NULL,
    Kapazitaet INTEGER,
    Frei       INTEGER,
    Tage       TEXT NOT NULL,
    PRIMARY KEY (ServerID, Laufwerk)
);

-- The window: how many days up to a drive's latest day, that day included, Tage keeps.
DROP VIEW IF EXISTS Laufwerksstand_Fenster;
CREATE VIEW Laufwerksstand_Fenster AS SELECT 90 AS AnzahlTage;

-- The last recording of each day of a drive: of the day's recordings the latest by Zeit, of two at one
-- time the one with less free space, then less capacity, a missing value counting as the least. A day of
-- one recording is told by the history index alone, without reading the row again.
DROP VIEW IF EXISTS Laufwerke_Tagesstand;
CREATE VIEW Laufwerke_Tagesstand AS
SELECT l.ServerID, l.Laufwerk, l.Datum, l.Zeit, l.Kapazitaet, l.Frei FROM Laufwerke l
WHERE NOT EXISTS (SELECT 1 FROM Laufwerke s
    WHERE s.ServerID = l.ServerID AND s.Laufwerk = l.Laufwerk AND s.Datum = l.Datum AND s.rowid <> l.rowid
      AND (s.Zeit > l.Zeit OR (s.Zeit = l.Zeit
          AND (s.Frei < l.Frei OR (s.Frei IS NULL AND l.Frei IS NOT NULL) OR (s.Frei IS l.Frei
          AND (s.Kapazitaet < l.Kapazitaet OR (s.Kapazitaet IS NULL AND l.Kapazitaet IS NOT NULL)
               OR (s.Kapazitaet IS l.Kapazitaet AND s.rowid < l.rowid)))))));

-- What Laufwerksstand holds, computed from Laufwerke: the triggers and the rebuild below read it for
-- one drive and for all. The latest recording is the last of the drive's latest day.
DROP VIEW IF EXISTS Laufwerksstand_Berechnet;
CREATE VIEW Laufwerksstand_Berechnet AS
SELECT k.ServerID, k.Laufwerk, l.Datum, l.Zeit, l.Kapazitaet, l.Frei,
    (SELECT group_concat(Eintrag, ' ') FROM (
        SELECT CAST(julianday(l.Datum) - julianday(t.Datum) AS INTEGER) || ':' || ifnull(t.Frei, '')
            || CASE WHEN t.Kapazitaet IS t.Vorher THEN '' ELSE ':' || ifnull(t.Kapazitaet, '') END AS Eintrag
        FROM (SELECT d.Datum, d.Frei, d.Kapazitaet, lag(d.Kapazitaet) OVER (ORDER BY d.Datum) AS Vorher
              FROM Laufwerke_Tagesstand d
              WHERE d.ServerID = k.ServerID AND d.Laufwerk = k.Laufwerk
                AND d.Datum BETWEEN date(l.Datum, (SELECT 1 - AnzahlTage FROM Laufwerksstand_Fenster) || ' days')
                    AND l.Datum) t
        ORDER BY t.Datum)) AS Tage
FROM (SELECT DISTINCT ServerID, Laufwerk FROM Laufwerke WHERE Laufwerk IS NOT NULL) k
INNER JOIN Laufwerke_Tagesstand l ON l.ServerID = k.ServerID AND l.Laufwerk = k.Laufwerk
    AND l.Datum = (SELECT max(Datum) FROM Laufwerke WHERE ServerID = k.ServerID AND Laufwerk = k.Laufwerk);

-- Changes of many rows at once: while Laufwerksstand_Sammeln holds its row, each change of Laufwerke notes
-- its drive in Laufwerksstand_Offen instead of computing its row; deleting the row of Laufwerksstand_Sammeln
-- computes each noted drive once (README, „Alltag“).
CREATE TABLE IF NOT EXISTS Laufwerksstand_Sammeln (
    Ein INTEGER PRIMARY KEY CHECK (Ein = 1)
);
CREATE TABLE IF NOT EXISTS Laufwerksstand_Offen (
    ServerID INTEGER NOT NULL,
    Laufwerk VARCHAR(2) NOT NULL,
    PRIMARY KEY (ServerID, Laufwerk)
) WITHOUT ROWID;

-- Inserting a drive (ServerID, Laufwerk) here computes its row of Laufwerksstand anew from Laufwerke:
-- changed in place where its values change, added for a new drive, deleted with the drive's last rows.
DROP VIEW IF EXISTS Laufwerksstand_Neu;
CREATE VIEW Laufwerksstand_Neu AS SELECT ServerID, Laufwerk FROM Laufwerksstand_Offen;
DROP TRIGGER IF EXISTS Laufwerksstand_Neu_Rechnen;
CREATE TRIGGER Laufwerksstand_Neu_Rechnen INSTEAD OF INSERT ON Laufwerksstand_Neu
BEGIN
    INSERT INTO Laufwerksstand SELECT * FROM Laufwerksstand_Berechnet
        WHERE ServerID = NEW.ServerID AND Laufwerk = NEW.Laufwerk
    ON CONFLICT (ServerID, Laufwerk) DO UPDATE SET Datum = excluded.Datum, Zeit = excluded.Zeit,
        Kapazitaet = excluded.Kapazitaet, Frei = excluded.Frei, Tage = excluded.Tage
    WHERE Datum IS NOT excluded.Datum OR Zeit IS NOT excluded.Zeit OR Kapazitaet IS NOT excluded.Kapazitaet
       OR Frei IS NOT excluded.Frei OR Tage IS NOT excluded.Tage;
    DELETE FROM Laufwerksstand WHERE ServerID = NEW.ServerID AND Laufwerk = NEW.Laufwerk
        AND NOT EXISTS (SELECT 1 FROM Laufwerke l WHERE l.ServerID = NEW.ServerID AND l.Laufwerk = NEW.Laufwerk);
END;

-- A row dated after tomorrow by the database's clock is refused: it would stand as its drive's latest over
-- every real recording to come.
DROP TRIGGER IF EXISTS Laufwerke_Zukunft;
CREATE TRIGGER Laufwerke_Zukunft BEFORE INSERT ON Laufwerke
WHEN NEW.Datum > date('now', 'localtime', '+1 day')
BEGIN
    SELECT RAISE(ABORT, 'Laufwerke: Eine Zeile liegt nach dem morgigen Tag der Datenbank.');
END;
DROP TRIGGER IF EXISTS Laufwerke_Zukunft_Aendern;
CREATE TRIGGER Laufwerke_Zukunft_Aendern BEFORE UPDATE OF Datum ON Laufwerke
WHEN NEW.Datum > date('now', 'localtime', '+1 day')
BEGIN
    SELECT RAISE(ABORT, 'Laufwerke: Eine Zeile liegt nach dem morgigen Tag der Datenbank.');
END;

-- Each change of Laufwerke computes its drive's row anew, in the same transaction, whoever writes, or notes
-- the drive while changes are collected. A recording or deletion before the window of the drive's latest
-- day changes nothing there.
DROP TRIGGER IF EXISTS Laufwerksstand_Einfuegen;
CREATE TRIGGER Laufwerksstand_Einfuegen AFTER INSERT ON Laufwerke
WHEN NEW.Laufwerk IS NOT NULL AND NOT EXISTS (SELECT 1 FROM Laufwerksstand_Sammeln)
  AND NOT EXISTS (SELECT 1 FROM Laufwerksstand s
    WHERE s.ServerID = NEW.ServerID AND s.Laufwerk = NEW.Laufwerk
      AND NEW.Datum < date(s.Datum, (SELECT 1 - AnzahlTage FROM Laufwerksstand_Fenster) || ' days'))
BEGIN
    INSERT INTO Laufwerksstand_Neu VALUES (NEW.ServerID, NEW.Laufwerk);
END;
DROP TRIGGER IF EXISTS Laufwerksstand_Einfuegen_Sammeln;
CREATE TRIGGER Laufwerksstand_Einfuegen_Sammeln AFTER INSERT ON Laufwerke
WHEN NEW.Laufwerk IS NOT NULL AND EXISTS (SELECT 1 FROM Laufwerksstand_Sammeln)
  AND NOT EXISTS (SELECT 1 FROM Laufwerksstand s
    WHERE s.ServerID = NEW.ServerID AND s.Laufwerk = NEW.Laufwerk
      AND NEW.Datum < date(s.Datum, (SELECT 1 - AnzahlTage FROM Laufwerksstand_Fenster) || ' days'))
BEGIN
    INSERT OR IGNORE INTO Laufwerksstand_Offen VALUES (NEW.ServerID, NEW.Laufwerk);
END;

DROP TRIGGER IF EXISTS Laufwerksstand_Loeschen;
CREATE TRIGGER Laufwerksstand_Loeschen AFTER DELETE ON Laufwerke
WHEN NOT EXISTS (SELECT 1 FROM Laufwerksstand_Sammeln) AND EXISTS (SELECT 1 FROM Laufwerksstand s
    WHERE s.ServerID = OLD.ServerID AND s.Laufwerk = OLD.Laufwerk
      AND OLD.Datum >= date(s.Datum, (SELECT 1 - AnzahlTage FROM Laufwerksstand_Fenster) || ' days'))
BEGIN
    INSERT INTO Laufwerksstand_Neu VALUES (OLD.ServerID, OLD.Laufwerk);
END;
DROP TRIGGER IF EXISTS Laufwerksstand_Loeschen_Sammeln;
CREATE TRIGGER Laufwerksstand_Loeschen_Sammeln AFTER DELETE ON Laufwerke
WHEN EXISTS (SELECT 1 FROM Laufwerksstand_Sammeln) AND EXISTS (SELECT 1 FROM Laufwerksstand s
    WHERE s.ServerID = OLD.ServerID AND s.Laufwerk = OLD.Laufwerk
      AND OLD.Datum >= date(s.Datum, (SELECT 1 - AnzahlTage FROM Laufwerksstand_Fenster) || ' days'))
BEGIN
    INSERT OR IGNORE INTO Laufwerksstand_Offen VALUES (OLD.ServerID, OLD.Laufwerk);
END;

DROP TRIGGER IF EXISTS Laufwerksstand_Aendern;
CREATE TRIGGER Laufwerksstand_Aendern AFTER UPDATE ON Laufwerke
WHEN NOT EXISTS (SELECT 1 FROM Laufwerksstand_Sammeln)
BEGIN
    INSERT INTO Laufwerksstand_Neu SELECT OLD.ServerID, OLD.Laufwerk WHERE OLD.Laufwerk IS NOT NULL
        UNION SELECT NEW.ServerID, NEW.Laufwerk WHERE NEW.Laufwerk IS NOT NULL;
END;
DROP TRIGGER IF EXISTS Laufwerksstand_Aendern_Sammeln;
CREATE TRIGGER Laufwerksstand_Aendern_Sammeln AFTER UPDATE ON Laufwerke
WHEN EXISTS (SELECT 1 FROM Laufwerksstand_Sammeln)
BEGIN
    INSERT OR IGNORE INTO Laufwerksstand_Offen SELECT OLD.ServerID, OLD.Laufwerk WHERE OLD.Laufwerk IS NOT NULL
        UNION SELECT NEW.ServerID, NEW.Laufwerk WHERE NEW.Laufwerk IS NOT NULL;
END;

DROP TRIGGER IF EXISTS Laufwerksstand_Sammeln_Ende;
CREATE TRIGGER Laufwerksstand_Sammeln_Ende AFTER DELETE ON Laufwerksstand_Sammeln
BEGIN
    INSERT INTO Laufwerksstand_Neu SELECT ServerID, Laufwerk FROM Laufwerksstand_Offen;
    DELETE FROM Laufwerksstand_Offen;
END;

-- The forecast of a drive as of its latest day, kept by whoever computed it (the recorder in its recording,
-- plattwart-report prognosen for the rest), so that readers need not compute it again. Methode is the version
-- of the method that made it: a reader of another version computes its own. Ergebnis and Beginn are the
-- method's outcome and start, TageBisVoll, TageFruehestens and TageSpaetestens count from Datum, the trends
-- are MB per day. Beschleunigt (1: filling speeds up) and Unabsehbar (1: full only beyond what the days
-- carry) are truth values; Stufe (MB), StufeTage and StufenPassen describe a drive that fills in steps (NULL
-- for one that does not); Wechseltag is the day of the last change of capacity that the trend reads across.
-- The triggers below clear it with each change of the drive's row in Laufwerksstand, which each change of its
-- days brings: a kept forecast never outlives its days.
CREATE TABLE IF NOT EXISTS Prognosen (
    ServerID        INTEGER NOT NULL,
    Laufwerk        VARCHAR(2) NOT NULL,
    Datum           DATE NOT NULL,
    Methode         INTEGER NOT NULL,
    Ergebnis        INTEGER NOT NULL,
    ErsterTag       DATE,
    Beginn          INTEGER NOT NULL,
    Bereinigungen   INTEGER NOT NULL,
    Ausreisser      INTEGER NOT NULL,
    TageBisVoll     INTEGER,
    TageFruehestens INTEGER,
    TageSpaetestens INTEGER,
    Trend           REAL NOT NULL,
    TrendSteilste   REAL NOT NULL,
    TrendFlachste   REAL NOT NULL,
    Beschleunigt    INTEGER NOT NULL,
    Unabsehbar      INTEGER NOT NULL,
    Stufe           REAL,
    StufeTage       INTEGER,
    StufenPassen    INTEGER,
    Wechseltag      DATE,
    PRIMARY KEY (ServerID, Laufwerk)
);

-- The overview's narrow read of every drive's latest recording, without the pages of its days.
CREATE INDEX IF NOT EXISTS Laufwerksstand_Stand ON Laufwerksstand (ServerID, Laufwerk, Datum, Zeit, Kapazitaet, Frei);

DROP TRIGGER IF EXISTS Prognosen_Loeschen;
CREATE TRIGGER Prognosen_Loeschen AFTER DELETE ON Laufwerksstand
BEGIN
    DELETE FROM Prognosen WHERE ServerID = OLD.ServerID AND Laufwerk = OLD.Laufwerk;
END;

DROP TRIGGER IF EXISTS Prognosen_Aendern;
CREATE TRIGGER Prognosen_Aendern AFTER UPDATE ON Laufwerksstand
BEGIN
    DELETE FROM Prognosen WHERE (ServerID = OLD.ServerID AND Laufwerk = OLD.Laufwerk)
        OR (ServerID = NEW.ServerID AND Laufwerk = NEW.Laufwerk);
END;

-- The rebuild: every drive at once from Laufwerke; no forecast kept before it stays.
DELETE FROM Laufwerksstand_Sammeln;
DELETE FROM Laufwerksstand_Offen;
DELETE FROM Prognosen;
DELETE FROM Laufwerksstand;
INSERT INTO Laufwerksstand SELECT * FROM Laufwerksstand_Berechnet;

-- Rows stored before the refusal above that lie ahead still stand as their drives' latest: named, not deleted.
.mode list
SELECT 'Warnung: Laufwerke hält ' || count(*) || ' Zeilen nach morgen; sie stehen vor jeder echten Aufzeichnung '
    || 'ihres Laufwerks. Löschen: DELETE FROM Laufwerke WHERE Datum > date(''now'', ''localtime'', ''+1 day'')'
FROM Laufwerke WHERE Datum > date('now', 'localtime', '+1 day') HAVING count(*) > 0;
.mode off

DELETE FROM Schemaversion;
INSERT INTO Schemaversion (Version) VALUES (3);

COMMIT;
.mode list
