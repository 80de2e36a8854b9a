-- Cash and bank: the opening cash balance of each site, the deposits and
-- withdrawals between a site's cash and a bank account, and what the cash
-- and bank journals read of the fund-flow ledger.

-- The cash a site held before its first ledger row. One row per site, also
-- when two workstations add the same site at once.
CREATE TABLE 期初金额表 (
    行ID @IDENTITY@,
    工地名称 VARCHAR(50) NOT NULL,
    现金余额 DOUBLE PRECISION
);
CREATE UNIQUE INDEX ux_期初金额表_工地名称 ON 期初金额表 (工地名称);

-- One deposit (存款) or withdrawal (取款), number CK + yymmdd + serial. Its
-- two ledger rows are keyed by the number (cash) and the number and a colon
-- (bank).
CREATE TABLE 银行存款表 (
    行ID @IDENTITY@,
    编号 VARCHAR(11) NOT NULL,
    类别 VARCHAR(10),
    金额 DOUBLE PRECISION,
    日期 DATE,
    银行帐号 VARCHAR(50),
    银行名称 VARCHAR(50),
    备注1 VARCHAR(100),
    备注 VARCHAR(200),
    工地名称 VARCHAR(50),
    UNIQUE (编号)
);
CREATE INDEX ix_银行存款表_工地名称日期 ON 银行存款表 (工地名称, 日期);
CREATE INDEX ix_银行存款表_银行帐号 ON 银行存款表 (银行帐号);

-- The cash journal sums one site's cash rows by date, the bank journal one
-- account's other rows: the amounts ride in the index, so the sums before a
-- period and by day read the index alone.
CREATE INDEX ix_资金流水表_工地交易方式日期 ON 资金流水表 (工地名称, 交易方式, 日期, 借方金额, 贷方金额);
CREATE INDEX ix_资金流水表_帐号交易方式日期 ON 资金流水表 (银行帐号, 交易方式, 日期, 借方金额, 贷方金额);
