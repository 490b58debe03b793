-- Central database schema. The files of this folder run in name order on a new database
-- (UTF8, C collation); each later subsystem adds its own file.
SET client_min_messages = warning;
