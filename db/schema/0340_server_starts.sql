-- Every start of the server this database has run under, as its own
-- history holds them: the server's start (in microseconds since 1970) and
-- the first transaction the program saw there, written by the first
-- connection made after each start. A copy of the server (a base backup
-- started as a server, a copy of that copy) carries the starts of the
-- server up to the moment it was made, and then its own: so a lost COMMIT
-- of one start is judged by a later start only where the start after it,
-- in this database's own history, began past that transaction.
CREATE TABLE 服务器启动 (
    启动 BIGINT PRIMARY KEY,
    首个事务 BIGINT NOT NULL
);

CREATE INDEX ix_服务器启动_首个事务 ON 服务器启动(首个事务);
