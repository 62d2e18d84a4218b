-- Plattwart database for SQLite:  sqlite3 plattwart.db < schema/sqlite.sql
-- Datum is stored as 'YYYY-MM-DD', Zeit as 'HH:MM:SS' (local time).
PRAGMA journal_mode = WAL;

CREATE TABLE Server (
    ID     INTEGER PRIMARY KEY AUTOINCREMENT,
    Server VARCHAR(50) NOT NULL UNIQUE
);

CREATE TABLE Laufwerke (
    ServerID   INTEGER NOT NULL,
    Datum      DATE NOT NULL,
    Zeit       TIME NOT NULL,
    Laufwerk   VARCHAR(2),
    Kapazitaet INTEGER,
    Frei       INTEGER
);

-- The viewer selects one day at a time.
CREATE INDEX Laufwerke_Datum ON Laufwerke (Datum);
-- The history of one drive: its rows by machine, letter and day.
CREATE INDEX Laufwerke_ServerID_Laufwerk_Datum ON Laufwerke (ServerID, Laufwerk, Datum);
