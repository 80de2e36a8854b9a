-- Sundry materials delivered straight to the site (no stock movement); flat
-- like 零星材料入库表. Receipts against a plan subtract what these delivered.
CREATE TABLE 零星材料直进直出表 (
    行ID @IDENTITY@,
    编号 VARCHAR(12) NOT NULL,
    日期 DATE,
    工地名称 VARCHAR(50),
    姓名 VARCHAR(50),
    发票号码 VARCHAR(50),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    单位 VARCHAR(30),
    数量 DOUBLE PRECISION,
    单价 DOUBLE PRECISION,
    金额 DOUBLE PRECISION,
    付款标志 VARCHAR(10),
    经手人 VARCHAR(10),
    备注 VARCHAR(100),
    制单人 VARCHAR(50),
    计划编号 VARCHAR(20),
    付款方式 VARCHAR(10),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    施工单位 VARCHAR(30),
    领料人 VARCHAR(10),
    进度标志 VARCHAR(30),
    类别2 VARCHAR(50),
    库房名称 VARCHAR(50),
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

CREATE INDEX ix_零星材料直进直出表_编号 ON 零星材料直进直出表 (编号);
CREATE INDEX ix_零星材料直进直出表_工地名称日期 ON 零星材料直进直出表 (工地名称, 日期);
CREATE INDEX ix_零星材料直进直出表_审核状态工地名称 ON 零星材料直进直出表 (审核状态, 工地名称);
CREATE INDEX ix_零星材料直进直出表_计划编号 ON 零星材料直进直出表 (计划编号, 品名, 规格);
-- The last delivered price of a material on or before a date.
CREATE INDEX ix_零星材料直进直出表_品名规格 ON 零星材料直进直出表 (品名, 规格, 日期);

CREATE VIEW 零星材料直进直出视图 AS
SELECT 工地名称, 品名, 规格, 单位, 类别2, AVG(单价) AS dj, SUM(数量) AS zl, SUM(金额) AS je, 日期
FROM 零星材料直进直出表
GROUP BY 工地名称, 品名, 规格, 单位, 类别2, 日期;
