-- The documents that adjust a contract after it is signed: claims priced
-- from the claim items, rewards, and changes that raise (增加) or lower
-- (减少) it. One row per document, keyed by the contract and a serial
-- within it, drawn under the contract's row lock.
CREATE TABLE 合同索赔表 (
    合同编号 VARCHAR(13) NOT NULL,
    机器编号 INTEGER NOT NULL,
    项目名称 VARCHAR(30),
    计量单位 VARCHAR(10),
    成本单价 DOUBLE PRECISION,
    数量 DOUBLE PRECISION,
    金额 DOUBLE PRECISION,
    登记日期 DATE,
    项目经理 VARCHAR(30),
    备注 VARCHAR(100),
    工地名称 VARCHAR(50),
    审核状态 VARCHAR(10),
    审核人 VARCHAR(30),
    审核日期 DATE,
    审核意见 VARCHAR(100),
    状态 INTEGER DEFAULT 0,
    级别 INTEGER DEFAULT 0,
    PRIMARY KEY (合同编号, 机器编号)
);

CREATE INDEX ix_合同索赔表_项目名称 ON 合同索赔表 (项目名称);

CREATE TABLE 合同奖励表 (
    合同编号 VARCHAR(13) NOT NULL,
    机器编号 INTEGER NOT NULL,
    金额 DOUBLE PRECISION,
    奖励原因 VARCHAR(80),
    备注 VARCHAR(100),
    项目经理 VARCHAR(30),
    登记日期 DATE,
    工地名称 VARCHAR(50),
    审核状态 VARCHAR(10),
    审核人 VARCHAR(30),
    审核日期 DATE,
    审核意见 VARCHAR(100),
    状态 INTEGER DEFAULT 0,
    级别 INTEGER DEFAULT 0,
    PRIMARY KEY (合同编号, 机器编号)
);

CREATE TABLE 合同变更表 (
    合同编号 VARCHAR(13) NOT NULL,
    机器编号 INTEGER NOT NULL,
    变更性质 VARCHAR(10),
    变更内容 VARCHAR(50),
    数量 DOUBLE PRECISION,
    单位 VARCHAR(10),
    单价 DOUBLE PRECISION,
    金额 DOUBLE PRECISION,
    备注 VARCHAR(100),
    项目经理 VARCHAR(30),
    登记日期 DATE,
    工地名称 VARCHAR(50),
    审核状态 VARCHAR(10),
    审核人 VARCHAR(30),
    审核日期 DATE,
    审核意见 VARCHAR(100),
    状态 INTEGER DEFAULT 0,
    级别 INTEGER DEFAULT 0,
    PRIMARY KEY (合同编号, 机器编号)
);
