-- The journals find a bank account by its number (帐户), so one number names
-- one account. Numbers registered twice are told apart first: every copy but
-- the one with the lowest 编号 gets its own 编号 appended, so nothing is lost
-- and the clerk sees which rows to put right.
UPDATE 银行帐户 SET 帐户 = 帐户 || '-' || 编号
WHERE 帐户 IS NOT NULL
  AND EXISTS (SELECT 1 FROM 银行帐户 earlier WHERE earlier.帐户 = 银行帐户.帐户 AND earlier.编号 < 银行帐户.编号);

DROP INDEX ix_银行帐户_帐户;
CREATE UNIQUE INDEX ux_银行帐户_帐户 ON 银行帐户 (帐户);
