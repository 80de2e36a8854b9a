-- Tables that the shared pick lists and the query-conditions dialog read
-- before their own registers exist: bank accounts, the review rows of plans
-- and budgets, contract settlements, receipts, other expenses, haulage lines,
-- claim items and team attendance. Each is created whole, with every column
-- its register keeps.
--
-- Review columns follow the other document tables: two levels of state,
-- reviewer, date and opinion, 状态 1 = effective, 级别 = review levels needed.


-- One bank account (number ZH + 3 digits). 帐户余额 is the opening balance the
-- bank journal starts from, only the account page changes it.
CREATE TABLE 银行帐户 (
    编号 VARCHAR(5) NOT NULL,
    帐户 VARCHAR(50),
    开户行 VARCHAR(50),
    帐户余额 DOUBLE PRECISION,
    UNIQUE (编号)
);

CREATE INDEX ix_银行帐户_帐户 ON 银行帐户 (帐户);
CREATE INDEX ix_银行帐户_开户行 ON 银行帐户 (开户行);

-- The review state of one purchase plan or one material budget, keyed by the
-- document's number (plan and budget prefixes differ, so keys never meet).
-- A saved document has exactly one row.
CREATE TABLE 采购计划审核表 (
    计划编号 VARCHAR(11) NOT NULL,
    审核状态 VARCHAR(20),
    审核人 VARCHAR(50),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    审核状态2 VARCHAR(20),
    审核人2 VARCHAR(50),
    审核日期2 DATE,
    审核意见2 VARCHAR(200),
    状态 INTEGER,
    级别 INTEGER,
    UNIQUE (计划编号)
);

CREATE INDEX ix_采购计划审核表_状态 ON 采购计划审核表 (状态, 计划编号);
CREATE INDEX ix_采购计划审核表_审核状态 ON 采购计划审核表 (审核状态, 级别);

-- The one settlement of a main contract or sub-contract. 结算状态 holds the
-- payment way, 付款状态 "未付"/"已付" is turned by the settlement payments.
CREATE TABLE 合同结算表 (
    合同编号 VARCHAR(13) NOT NULL PRIMARY KEY,
    工地名称 VARCHAR(50),
    姓名 VARCHAR(30),
    合同金额 DOUBLE PRECISION,
    质保金 DOUBLE PRECISION,
    合同变更增项金额 DOUBLE PRECISION,
    合同变更减项金额 DOUBLE PRECISION,
    合同索赔金额 DOUBLE PRECISION,
    合同奖励金额 DOUBLE PRECISION,
    合同付款金额 DOUBLE PRECISION,
    合同结算金额 DOUBLE PRECISION,
    大写 VARCHAR(80),
    结算状态 VARCHAR(20),
    付款状态 VARCHAR(10),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    备注 VARCHAR(100),
    制单人 VARCHAR(50),
    结算日期 DATE,
    审核状态 VARCHAR(20),
    审核人 VARCHAR(50),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    审核状态2 VARCHAR(20),
    审核人2 VARCHAR(50),
    审核日期2 DATE,
    审核意见2 VARCHAR(200),
    状态 INTEGER,
    级别 INTEGER
);

CREATE INDEX ix_合同结算表_工地名称结算日期 ON 合同结算表 (工地名称, 结算日期);
CREATE INDEX ix_合同结算表_审核状态工地名称 ON 合同结算表 (审核状态, 工地名称);

-- One receipt of money at a site (number SK + yymmdd + serial).
CREATE TABLE 入帐表 (
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    金额 DOUBLE PRECISION,
    备注 VARCHAR(150),
    工地名称 VARCHAR(50),
    项目 VARCHAR(50),
    收款方式 VARCHAR(10),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    经办人 VARCHAR(30),
    制单人 VARCHAR(50),
    审核状态 VARCHAR(20),
    审核人 VARCHAR(50),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    审核状态2 VARCHAR(20),
    审核人2 VARCHAR(50),
    审核日期2 DATE,
    审核意见2 VARCHAR(200),
    状态 INTEGER,
    级别 INTEGER,
    UNIQUE (编号)
);

CREATE INDEX ix_入帐表_工地名称日期 ON 入帐表 (工地名称, 日期);
CREATE INDEX ix_入帐表_审核状态工地名称 ON 入帐表 (审核状态, 工地名称);

-- One other expense of a site (number QT + yymmdd + serial), it has no lines.
CREATE TABLE 其它支出表 (
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    费用 DOUBLE PRECISION,
    事由 VARCHAR(150),
    工地名称 VARCHAR(50),
    项目 VARCHAR(20),
    付款方式 VARCHAR(10),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    经办人 VARCHAR(30),
    制单人 VARCHAR(50),
    审核状态 VARCHAR(20),
    审核人 VARCHAR(50),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    审核状态2 VARCHAR(20),
    审核人2 VARCHAR(50),
    审核日期2 DATE,
    审核意见2 VARCHAR(200),
    状态 INTEGER,
    级别 INTEGER,
    UNIQUE (编号)
);

CREATE INDEX ix_其它支出表_工地名称日期 ON 其它支出表 (工地名称, 日期);
CREATE INDEX ix_其它支出表_审核状态工地名称 ON 其它支出表 (审核状态, 工地名称);

-- One haulage line (number YL + yymmdd + serial). 付款标志 1 = paid in cash.
-- 结算标志 and 结算日期 are set when the haulier's account is settled.
CREATE TABLE 运力明细表 (
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    姓名 VARCHAR(50),
    始发地 VARCHAR(50),
    目的地 VARCHAR(50),
    数量 DOUBLE PRECISION,
    运力工具 VARCHAR(30),
    备注 VARCHAR(150),
    工地名称 VARCHAR(50),
    单价 DOUBLE PRECISION,
    金额 DOUBLE PRECISION,
    付款标志 INTEGER,
    单位 VARCHAR(10),
    结算标志 INTEGER DEFAULT 0,
    结算日期 DATE,
    UNIQUE (编号)
);

CREATE INDEX ix_运力明细表_工地名称日期 ON 运力明细表 (工地名称, 日期);
CREATE INDEX ix_运力明细表_姓名 ON 运力明细表 (姓名);

-- One claim item (number XM + 3 digits) with its unit and cost price.
CREATE TABLE 项目表 (
    编号 VARCHAR(5) NOT NULL PRIMARY KEY,
    项目名称 VARCHAR(30),
    计量单位 VARCHAR(10),
    成本单价 DOUBLE PRECISION
);

CREATE INDEX ix_项目表_项目名称 ON 项目表 (项目名称);

-- One work team of one sub-contractor at one site on one day (number BZ +
-- yymmdd + serial): head-counts of skilled workers and helpers.
CREATE TABLE 班组考勤表 (
    编号 VARCHAR(11) NOT NULL,
    姓名 VARCHAR(30),
    工种 VARCHAR(30),
    日期 DATE,
    大工人数 DOUBLE PRECISION,
    小工人数 DOUBLE PRECISION,
    工地名称 VARCHAR(50),
    制单人 VARCHAR(50),
    备注 VARCHAR(100),
    UNIQUE (编号)
);

CREATE INDEX ix_班组考勤表_工地名称日期 ON 班组考勤表 (工地名称, 日期);
CREATE INDEX ix_班组考勤表_姓名工种 ON 班组考勤表 (姓名, 工种);
