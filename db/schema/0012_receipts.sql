-- Bulk-material receipts and the fund-flow ledger they book their payments in.
--
-- 材料入库表 is flat: one row per receipt line, the header repeated on every
-- line, a receipt is the set of rows sharing one 编号 (DR + yymmdd + serial).
-- 行ID keeps the lines in the order they were entered. Texts take the widths
-- the receipt gives; material columns follow 材料规格表, names of sites follow
-- the receipt's own width, others are 50.
-- 审核状态 is NULL on receipts saved at review level 0 (never reviewed);
-- 状态 1 = effective; 级别 = review levels the receipt needs (0 or 1);
-- 结算标志 is written by settlements only, so it defaults to 0.
CREATE TABLE 材料入库表 (
    行ID @IDENTITY@,
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    姓名 VARCHAR(50),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    数量 DOUBLE PRECISION,
    吨位 DOUBLE PRECISION,
    总量 DOUBLE PRECISION,
    备注 VARCHAR(100),
    车牌号 VARCHAR(20),
    付款标志 VARCHAR(10),
    单价 DOUBLE PRECISION,
    金额 DOUBLE PRECISION,
    单位 VARCHAR(30),
    工地名称 VARCHAR(30),
    采购人 VARCHAR(10),
    制单人 VARCHAR(50),
    计划编号 VARCHAR(20),
    付款方式 VARCHAR(10),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    类别2 VARCHAR(50),
    库房名称 VARCHAR(50),
    合同编号 VARCHAR(20),
    原始单号 VARCHAR(50),
    审核状态 VARCHAR(20),
    审核人 VARCHAR(20),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    状态 INTEGER DEFAULT 0,
    级别 INTEGER DEFAULT 0,
    结算标志 INTEGER DEFAULT 0,
    结算日期 DATE
);

CREATE INDEX ix_材料入库表_编号 ON 材料入库表 (编号);
CREATE INDEX ix_材料入库表_工地名称日期 ON 材料入库表 (工地名称, 日期);
CREATE INDEX ix_材料入库表_审核状态工地名称 ON 材料入库表 (审核状态, 工地名称);
CREATE INDEX ix_材料入库表_计划编号 ON 材料入库表 (计划编号);
CREATE INDEX ix_材料入库表_合同编号 ON 材料入库表 (合同编号);
CREATE INDEX ix_材料入库表_姓名工地名称 ON 材料入库表 (姓名, 工地名称);
CREATE INDEX ix_材料入库表_制单人 ON 材料入库表 (制单人);

-- Sums of the receipt lines per site, material and day (the site material
-- summary). It counts every row, effective or not.
CREATE VIEW 大材入库视图 AS
SELECT 工地名称, 品名, 规格, 单位, 类别2, AVG(单价) AS dj, SUM(总量) AS zl, SUM(金额) AS je, 日期
FROM 材料入库表
GROUP BY 工地名称, 品名, 规格, 单位, 类别2, 日期;

-- The company's one money book: one row per movement of money, written by the
-- document that caused it while that document is effective (and paid), found
-- again only by 单据编号. Exactly one of 借方金额 (in) and 贷方金额 (out) is
-- non-zero. 交易方式 "现金" is the cash book of 工地名称, anything else the
-- bank book of 银行帐号. 单据编号 holds composite keys as well
-- ("GbsFk:" + contract + ":" + serial), hence its width.
CREATE TABLE 资金流水表 (
    行ID @IDENTITY@,
    日期 DATE,
    摘要 VARCHAR(200),
    借方金额 DOUBLE PRECISION DEFAULT 0,
    贷方金额 DOUBLE PRECISION DEFAULT 0,
    交易方式 VARCHAR(20),
    单据编号 VARCHAR(50),
    银行帐号 VARCHAR(50),
    工地名称 VARCHAR(50)
);

CREATE INDEX ix_资金流水表_单据编号 ON 资金流水表 (单据编号);
CREATE INDEX ix_资金流水表_工地名称日期 ON 资金流水表 (工地名称, 日期);
CREATE INDEX ix_资金流水表_银行帐号日期 ON 资金流水表 (银行帐号, 日期);

-- Material lines of a purchase contract (header in 供销合同表); receipts
-- offer them and take their prices. One line per 品名 and 规格 of a contract.
CREATE TABLE 供销合同明细表 (
    行ID @IDENTITY@,
    合同编号 VARCHAR(13) NOT NULL,
    材料类别 VARCHAR(10),
    类别2 VARCHAR(50),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    单位 VARCHAR(30),
    合同数量 DOUBLE PRECISION,
    合同单价 DOUBLE PRECISION,
    合同金额 DOUBLE PRECISION,
    实际数量 DOUBLE PRECISION,
    实际单价 DOUBLE PRECISION,
    实际金额 DOUBLE PRECISION
);

CREATE INDEX ix_供销合同明细表_合同编号 ON 供销合同明细表 (合同编号, 材料类别, 品名, 规格);

-- Bulk materials delivered straight to the site (no stock movement); flat
-- like 材料入库表. Receipts against a plan subtract what these delivered.
CREATE TABLE 大材直进直出表 (
    行ID @IDENTITY@,
    编号 VARCHAR(12) NOT NULL,
    日期 DATE,
    姓名 VARCHAR(50),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    数量 DOUBLE PRECISION,
    吨位 DOUBLE PRECISION,
    总量 DOUBLE PRECISION,
    备注 VARCHAR(100),
    车牌号 VARCHAR(20),
    付款标志 VARCHAR(10),
    单价 DOUBLE PRECISION,
    金额 DOUBLE PRECISION,
    单位 VARCHAR(30),
    工地名称 VARCHAR(50),
    采购人 VARCHAR(30),
    制单人 VARCHAR(50),
    计划编号 VARCHAR(20),
    付款方式 VARCHAR(10),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    施工单位 VARCHAR(30),
    领料人 VARCHAR(10),
    进度标志 VARCHAR(30),
    类别2 VARCHAR(15),
    库房名称 VARCHAR(50),
    合同编号 VARCHAR(20),
    原始单号 VARCHAR(50),
    审核状态 VARCHAR(20),
    状态 INTEGER DEFAULT 0,
    级别 INTEGER DEFAULT 0,
    审核人 VARCHAR(20),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    结算标志 INTEGER DEFAULT 0,
    结算日期 DATE
);

CREATE INDEX ix_大材直进直出表_编号 ON 大材直进直出表 (编号);
CREATE INDEX ix_大材直进直出表_工地名称日期 ON 大材直进直出表 (工地名称, 日期);
CREATE INDEX ix_大材直进直出表_审核状态工地名称 ON 大材直进直出表 (审核状态, 工地名称);
CREATE INDEX ix_大材直进直出表_计划编号 ON 大材直进直出表 (计划编号, 品名, 规格);
