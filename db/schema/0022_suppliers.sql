-- The supplier window's tables and what its payments and settlements read
-- and mark.
--
-- A supplier's name is how every document names it, so two suppliers may
-- never share one (also when two workstations add the same name at once).
CREATE UNIQUE INDEX ux_原材料供应商_供应商名称 ON 原材料供应商 (供应商名称);
CREATE INDEX ix_运输工具表_车牌号 ON 运输工具表 (车牌号);

-- One settlement of a supplier's deliveries (number GJS + yymmdd + serial
-- without a purchase contract). 付款标志 "已付"/"未付".
CREATE TABLE IF NOT EXISTS 供应商结算表 (
    行ID @IDENTITY@,
    编号 VARCHAR(20) NOT NULL,
    合同编号 VARCHAR(50),
    类别 VARCHAR(20),
    姓名 VARCHAR(50),
    入库未付款金额 DOUBLE PRECISION,
    已付款金额 DOUBLE PRECISION,
    结算金额 DOUBLE PRECISION,
    付款方式 VARCHAR(10),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    备注 VARCHAR(200),
    结算日期 DATE,
    工地名称 VARCHAR(50),
    付款标志 VARCHAR(10),
    开始日期 DATE,
    结束日期 DATE,
    经办人 VARCHAR(50),
    审核状态 VARCHAR(20),
    审核人 VARCHAR(50),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    审核状态2 VARCHAR(20),
    审核人2 VARCHAR(50),
    审核日期2 DATE,
    审核意见2 VARCHAR(200),
    状态 INTEGER DEFAULT 0,
    级别 INTEGER DEFAULT 0,
    UNIQUE (编号)
);
CREATE INDEX ix_供应商结算表_姓名工地名称 ON 供应商结算表 (姓名, 工地名称);

-- What one settlement marked: the row (table and key) and the values it had
-- before, so that deleting the settlement restores exactly those rows.
CREATE TABLE 供应商结算标记表 (
    行ID @IDENTITY@,
    结算编号 VARCHAR(20) NOT NULL,
    表名 VARCHAR(30) NOT NULL,
    行键 VARCHAR(50) NOT NULL,
    原付款标志 VARCHAR(10),
    原付款方式 VARCHAR(10),
    原银行 VARCHAR(50),
    原银行帐号 VARCHAR(50),
    原结算标志 INTEGER,
    原结算日期 DATE
);
CREATE INDEX ix_供应商结算标记表_结算编号 ON 供应商结算标记表 (结算编号);

-- Sundry materials delivered straight to the site; flat like 大材直进直出表.
CREATE TABLE IF NOT EXISTS 零星材料直进直出表 (
    行ID @IDENTITY@,
    编号 VARCHAR(12) NOT NULL,
    日期 DATE,
    姓名 VARCHAR(50),
    发票号码 VARCHAR(50),
    二级类别 VARCHAR(50),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    数量 DOUBLE PRECISION,
    单价 DOUBLE PRECISION,
    金额 DOUBLE PRECISION,
    单位 VARCHAR(30),
    备注 VARCHAR(100),
    付款标志 VARCHAR(10),
    工地名称 VARCHAR(50),
    经手人 VARCHAR(30),
    制单人 VARCHAR(50),
    计划编号 VARCHAR(20),
    付款方式 VARCHAR(10),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    施工单位 VARCHAR(30),
    领料人 VARCHAR(10),
    进度标志 VARCHAR(30),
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

-- One fixed-asset purchase (付款标志 "未付"/"已付").
CREATE TABLE IF NOT EXISTS 固定资产管理表 (
    行ID @IDENTITY@,
    编号 VARCHAR(20) NOT NULL,
    日期 DATE,
    资产名称 VARCHAR(50),
    规格 VARCHAR(50),
    单位 VARCHAR(20),
    单价 DOUBLE PRECISION,
    数量 DOUBLE PRECISION,
    金额 DOUBLE PRECISION,
    供应商名称 VARCHAR(50),
    付款标志 VARCHAR(10),
    付款方式 VARCHAR(10),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    工地名称 VARCHAR(50),
    结算标志 INTEGER DEFAULT 0,
    结算日期 DATE
);

-- One machinery rental from a lessor (付款标志 "未付"/"已付"); 银行账号 is
-- this table's own spelling.
CREATE TABLE IF NOT EXISTS 设备租赁表 (
    行ID @IDENTITY@,
    编号 VARCHAR(20),
    日期 DATE,
    供应商名称 VARCHAR(50),
    设备名称 VARCHAR(50),
    工地名称 VARCHAR(50),
    金额 DOUBLE PRECISION,
    付款标志 VARCHAR(10),
    付款方式 VARCHAR(10),
    银行 VARCHAR(50),
    银行账号 VARCHAR(50),
    经办人 VARCHAR(50),
    制单人 VARCHAR(50),
    备注 VARCHAR(150),
    结算标志 INTEGER DEFAULT 0,
    结算日期 DATE
);

-- One line of rented material taken on rent ("租") or given back ("还").
CREATE TABLE IF NOT EXISTS 租赁明细表 (
    行ID @IDENTITY@,
    编号 VARCHAR(20),
    日期 DATE,
    姓名 VARCHAR(50),
    工地名称 VARCHAR(50),
    业务类型 VARCHAR(4),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    单位 VARCHAR(30),
    总量 DOUBLE PRECISION,
    日租金 DOUBLE PRECISION,
    天数 DOUBLE PRECISION,
    总额 DOUBLE PRECISION,
    经办人 VARCHAR(50),
    制单人 VARCHAR(50),
    备注 VARCHAR(150),
    结算标志 INTEGER DEFAULT 0,
    结算日期 DATE
);

CREATE INDEX ix_gys_零星材料直进直出表_姓名工地名称 ON 零星材料直进直出表 (姓名, 工地名称);
CREATE INDEX ix_gys_固定资产管理表_供应商名称工地名称 ON 固定资产管理表 (供应商名称, 工地名称);
CREATE INDEX ix_gys_设备租赁表_供应商名称工地名称 ON 设备租赁表 (供应商名称, 工地名称);
CREATE INDEX ix_gys_租赁明细表_姓名工地名称 ON 租赁明细表 (姓名, 工地名称);
CREATE INDEX ix_gys_大材直进直出表_姓名工地名称 ON 大材直进直出表 (姓名, 工地名称);
CREATE INDEX ix_gys_零星材料入库表_姓名工地名称 ON 零星材料入库表 (姓名, 工地名称)
