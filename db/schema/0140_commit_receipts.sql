-- What a transaction leaves in the database it committed to: one row written
-- inside each transaction of a workstation's connection, under an id the
-- server cannot repeat (its transaction id and a random part). When the
-- answer to a COMMIT is lost, the row proves that the transaction is in
-- this database; a transaction id alone does not outlive a server switched
-- or restored underneath, where the same id may name another's work.
-- A connection removes its own earlier rows as it writes its next ones.
CREATE TABLE 提交凭据 (
    凭据 VARCHAR(80) PRIMARY KEY,
    会话 VARCHAR(40) NOT NULL
);

CREATE INDEX ix_提交凭据_会话 ON 提交凭据(会话);
