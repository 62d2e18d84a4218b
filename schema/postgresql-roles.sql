-- Least-privilege roles for a Plattwart database on PostgreSQL, after schema/postgresql.sql (and again
-- after each run of it that upgraded the database):
--   psql -d plattwart -v ON_ERROR_STOP=1 -f schema/postgresql-roles.sql
-- plattwart_recorder finds or adds its machine's Server row and adds Laufwerke and Dateizahlen rows;
-- plattwart_viewer only reads. Neither may change or delete a row. Laufwerksstand is kept by the
-- database's trigger with its owner's rights: the recorder gets no right on it, the viewer reads it. The
-- recorder keeps its drives' forecasts in Prognosen through two functions alone (Prognose_Tage reads only
-- the rows its transaction wrote, Prognose_Behalten keeps a forecast only for the days it rests on); the
-- viewer's login may call Prognose_Behalten too, for plattwart-report prognosen.
-- Safe to run again: missing roles are created, and each role's table privileges are set anew.
-- The script sets no passwords; give each role one with \password or ALTER ROLE ... PASSWORD.

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'plattwart_recorder') THEN
        CREATE ROLE plattwart_recorder LOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'plattwart_viewer') THEN
        CREATE ROLE plattwart_viewer LOGIN;
    END IF;
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO plattwart_recorder, plattwart_viewer',
                   current_database());
    EXECUTE format('REVOKE ALL ON SEQUENCE %1$s FROM plattwart_recorder, plattwart_viewer;'
                   'GRANT USAGE ON SEQUENCE %1$s TO plattwart_recorder',
                   pg_get_serial_sequence('server', 'id'));
END
$$;

GRANT USAGE ON SCHEMA public TO plattwart_recorder, plattwart_viewer;

REVOKE ALL ON Server, Laufwerke, Laufwerksstand, Laufwerksstand_Berechnet, Laufwerke_Tagesstand,
    Laufwerksstand_Fenster, Schemaversion, Prognosen, Dateizahlen FROM plattwart_recorder, plattwart_viewer;
REVOKE ALL ON FUNCTION Prognose_Tage(integer),
    Prognose_Behalten(integer, varchar, date, text, integer, integer, date, integer, integer, integer, integer,
                      integer, integer, double precision, double precision, double precision, integer, integer,
                      double precision, integer, integer, date)
    FROM plattwart_recorder, plattwart_viewer;
-- SELECT on Server: the recorder looks up its machine and reads the new ID (INSERT ... RETURNING).
GRANT SELECT, INSERT ON Server TO plattwart_recorder;
GRANT INSERT ON Laufwerke, Dateizahlen TO plattwart_recorder;
GRANT EXECUTE ON FUNCTION Prognose_Tage(integer),
    Prognose_Behalten(integer, varchar, date, text, integer, integer, date, integer, integer, integer, integer,
                      integer, integer, double precision, double precision, double precision, integer, integer,
                      double precision, integer, integer, date)
    TO plattwart_recorder;
-- plattwart-report prognosen, with the viewer's login, keeps what it computed, only for the days it read.
GRANT EXECUTE ON FUNCTION
    Prognose_Behalten(integer, varchar, date, text, integer, integer, date, integer, integer, integer, integer,
                      integer, integer, double precision, double precision, double precision, integer, integer,
                      double precision, integer, integer, date)
    TO plattwart_viewer;
GRANT SELECT ON Server, Laufwerke, Laufwerksstand, Schemaversion, Prognosen, Dateizahlen TO plattwart_viewer;
