-- What the removal of receipts by their age took: each row says that the
-- receipts of transactions up to this id may be gone. A question about a
-- lost COMMIT whose receipt is not found is answered "not stored" only for
-- a transaction after every such mark; one up to a mark may have committed
-- and had its receipt removed since, and stays "not known". Only the
-- highest mark counts: a removal that writes a higher one removes the lower.
CREATE TABLE 提交凭据清除 (
    序号 @IDENTITY@,
    事务上限 BIGINT NOT NULL,
    清除时间 TIMESTAMP
);

CREATE INDEX ix_提交凭据清除_事务上限 ON 提交凭据清除(事务上限);
