-- Sundry-material receipts and issues: flat documents, the header repeated on
-- every line, the lines of one document sharing 编号.

CREATE TABLE 零星材料入库表 (
    行ID @IDENTITY@,
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    工地名称 VARCHAR(30),
    姓名 VARCHAR(50),
    发票号码 VARCHAR(50),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    单位 VARCHAR(30),
    数量 DOUBLE PRECISION,
    单价 DOUBLE PRECISION,
    金额 DOUBLE PRECISION,
    类别2 VARCHAR(50),
    库房名称 VARCHAR(50),
    付款标志 VARCHAR(10),
    经手人 VARCHAR(10),
    备注 VARCHAR(100),
    制单人 VARCHAR(50),
    计划编号 VARCHAR(20),
    付款方式 VARCHAR(10),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    合同编号 VARCHAR(20),
    审核状态 VARCHAR(20),
    审核人 VARCHAR(20),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    状态 INTEGER DEFAULT 0,
    级别 INTEGER DEFAULT 0,
    结算标志 INTEGER DEFAULT 0,
    结算日期 DATE
);

CREATE INDEX ix_零星材料入库表_编号 ON 零星材料入库表 (编号);
CREATE INDEX ix_零星材料入库表_工地名称日期 ON 零星材料入库表 (工地名称, 日期);
CREATE INDEX ix_零星材料入库表_审核状态工地名称 ON 零星材料入库表 (审核状态, 工地名称);
CREATE INDEX ix_零星材料入库表_计划编号 ON 零星材料入库表 (计划编号);

CREATE TABLE 零星材料出库表 (
    行ID @IDENTITY@,
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    工地名称 VARCHAR(30),
    承包商名称 VARCHAR(50),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    数量 DOUBLE PRECISION,
    进度标志 VARCHAR(50),
    经手人 VARCHAR(10),
    备注 VARCHAR(100),
    单位 VARCHAR(30),
    类别2 VARCHAR(50),
    制单人 VARCHAR(50),
    单价 DOUBLE PRECISION,
    金额 DOUBLE PRECISION,
    库房名称 VARCHAR(50)
);

CREATE INDEX ix_零星材料出库表_编号 ON 零星材料出库表 (编号);
CREATE INDEX ix_零星材料出库表_工地名称日期 ON 零星材料出库表 (工地名称, 日期);
