-- Plattwart database for SQLite, schema version 3. Makes a new database or brings an earlier one (version 2,
-- or the two tables alone, with or without the history index) to this version; running it again changes
-- nothing:
--   sqlite3 plattwart.db < schema/sqlite.sql
-- It runs in one transaction, waiting up to a minute for a recording in progress.
-- Datum is stored as 'YYYY-MM-DD', Zeit as 'HH:MM:SS' (local time).
-- The wait comes first: switching to WAL, too, needs the file for a moment while a recording may hold it.
PRAGMA busy_timeout = 60000;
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
-- time the one stored first. A day of one recording is told by the history index alone, without reading
-- the row again.
DROP VIEW IF EXISTS Laufwerke_Tagesstand;
CREATE VIEW Laufwerke_Tagesstand AS
SELECT l.ServerID, l.Laufwerk, l.Datum, l.Zeit, l.Kapazitaet, l.Frei FROM Laufwerke l
WHERE NOT EXISTS (SELECT 1 FROM Laufwerke s
    WHERE s.ServerID = l.ServerID AND s.Laufwerk = l.Laufwerk AND s.Datum = l.Datum AND s.rowid <> l.rowid
      AND (s.Zeit > l.Zeit OR (s.Zeit = l.Zeit AND s.rowid < l.rowid)));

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

-- Each change of Laufwerke computes its drive's row anew, in the same transaction, whoever writes. A
-- recording or deletion before the window of the drive's latest day changes nothing there.
DROP TRIGGER IF EXISTS Laufwerksstand_Einfuegen;
CREATE TRIGGER Laufwerksstand_Einfuegen AFTER INSERT ON Laufwerke
WHEN NEW.Laufwerk IS NOT NULL AND NOT EXISTS (SELECT 1 FROM Laufwerksstand s
    WHERE s.ServerID = NEW.ServerID AND s.Laufwerk = NEW.Laufwerk
      AND NEW.Datum < date(s.Datum, (SELECT 1 - AnzahlTage FROM Laufwerksstand_Fenster) || ' days'))
BEGIN
    DELETE FROM Laufwerksstand WHERE ServerID = NEW.ServerID AND Laufwerk = NEW.Laufwerk;
    INSERT INTO Laufwerksstand SELECT * FROM Laufwerksstand_Berechnet
        WHERE ServerID = NEW.ServerID AND Laufwerk = NEW.Laufwerk;
END;

DROP TRIGGER IF EXISTS Laufwerksstand_Loeschen;
CREATE TRIGGER Laufwerksstand_Loeschen AFTER DELETE ON Laufwerke
WHEN EXISTS (SELECT 1 FROM Laufwerksstand s
    WHERE s.ServerID = OLD.ServerID AND s.Laufwerk = OLD.Laufwerk
      AND OLD.Datum >= date(s.Datum, (SELECT 1 - AnzahlTage FROM Laufwerksstand_Fenster) || ' days'))
BEGIN
    DELETE FROM Laufwerksstand WHERE ServerID = OLD.ServerID AND Laufwerk = OLD.Laufwerk;
    INSERT INTO Laufwerksstand SELECT * FROM Laufwerksstand_Berechnet
        WHERE ServerID = OLD.ServerID AND Laufwerk = OLD.Laufwerk;
END;

DROP TRIGGER IF EXISTS Laufwerksstand_Aendern;
CREATE TRIGGER Laufwerksstand_Aendern AFTER UPDATE ON Laufwerke
BEGIN
    DELETE FROM Laufwerksstand WHERE (ServerID = OLD.ServerID AND Laufwerk = OLD.Laufwerk)
        OR (ServerID = NEW.ServerID AND Laufwerk = NEW.Laufwerk);
    INSERT INTO Laufwerksstand SELECT * FROM Laufwerksstand_Berechnet
        WHERE (ServerID = OLD.ServerID AND Laufwerk = OLD.Laufwerk)
           OR (ServerID = NEW.ServerID AND Laufwerk = NEW.Laufwerk);
END;

-- The forecast of a drive as of its latest day, kept by whoever computed it (the recorder in its recording,
-- plattwart-report prognosen for the rest), so that readers need not compute it again. Methode is the version
-- of the method that made it: a reader of another version computes its own. Ergebnis and Beginn are the
-- method's outcome and start, TageBisVoll, TageFruehestens and TageSpaetestens count from Datum, the trends
-- are MB per day. Beschleunigt (1: filling speeds up) and Unabsehbar (1: full only beyond what the days
-- carry) are truth values; Stufe (MB), StufeTage and StufenPassen describe a drive that fills in steps (NULL
-- for one that does not); Wechseltag is the day of the last change of capacity that the trend reads across. The triggers below clear it with each change of the drive's row in Laufwerksstand, which
-- each change of its days brings: a kept forecast never outlives its days.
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
DELETE FROM Prognosen;
DELETE FROM Laufwerksstand;
INSERT INTO Laufwerksstand SELECT * FROM Laufwerksstand_Berechnet;

DELETE FROM Schemaversion;
INSERT INTO Schemaversion (Version) VALUES (3);

COMMIT;
