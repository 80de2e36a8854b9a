-- Money received under a main contract and paid under a sub-contract: one
-- row per receipt or payment, keyed by the contract and a serial within it
-- drawn under the contract's row lock. The contract's kind alone decides
-- the direction of its fund-flow row ("GbsFk:" + contract + ":" + serial).
CREATE TABLE 合同付款表 (
    合同编号 VARCHAR(13) NOT NULL,
    机器编号 INTEGER NOT NULL,
    姓名 VARCHAR(50),
    付款类别 VARCHAR(10),
    金额 DOUBLE PRECISION,
    大写 VARCHAR(100),
    付款方式 VARCHAR(10),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    票据编号 VARCHAR(30),
    备注 VARCHAR(50),
    制单人 VARCHAR(30),
    发生日期 DATE,
    工地名称 VARCHAR(50),
    审核状态 VARCHAR(10),
    审核人 VARCHAR(30),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    审核状态2 VARCHAR(10),
    审核人2 VARCHAR(30),
    审核日期2 DATE,
    审核意见2 VARCHAR(200),
    状态 INTEGER DEFAULT 0,
    级别 INTEGER DEFAULT 0,
    PRIMARY KEY (合同编号, 机器编号)
);

CREATE INDEX ix_合同付款表_工地名称发生日期 ON 合同付款表 (工地名称, 发生日期);
CREATE INDEX ix_合同付款表_审核状态工地名称 ON 合同付款表 (审核状态, 工地名称);
CREATE INDEX ix_合同付款表_审核状态2工地名称 ON 合同付款表 (审核状态2, 工地名称);
