-- Reference and master tables that most business documents name: the material
-- catalogue and stores, subjects of receipts and expenses, projects and sites,
-- contract parties, main/sub-contracts, purchase contracts, suppliers and the
-- supplier payments.
--
-- Numbers that the program computes itself (max + 1, or seeded explicitly) are
-- plain INTEGER keys, not identities: the seeding writes 1..N and the windows
-- propose and store the number the user sees.


-- One material name offered by the catalogue under its class and sub-class.
-- A name may repeat within a class (the seeded list has one twice).
CREATE TABLE 材料品名表 (
    编号 INTEGER PRIMARY KEY,
    类别 VARCHAR(30),
    品名 VARCHAR(80),
    类别2 VARCHAR(50)
);

CREATE INDEX ix_材料品名表_品名类别 ON 材料品名表 (品名, 类别);

-- One stock row: a material (class, sub-class, name, spec) in one store,
-- with the quantity on hand, its moving average unit price and its value.
-- Seeded rows carry no store and no quantity.
CREATE TABLE 材料规格表 (
    编号 INTEGER PRIMARY KEY,
    类别 VARCHAR(30),
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    单位 VARCHAR(30),
    数量 DOUBLE PRECISION,
    库房编号 INTEGER,
    单位平均价格 DOUBLE PRECISION,
    金额 DOUBLE PRECISION,
    类别2 VARCHAR(50)
);

-- Plain lookup index only: whether (class, sub-class, name, spec, store) becomes
-- unique is decided together with the stock posting.
CREATE INDEX ix_材料规格表_品名规格库房 ON 材料规格表 (品名, 规格, 库房编号);
CREATE INDEX ix_材料规格表_库房编号 ON 材料规格表 (库房编号);

-- One store: stock rows refer to it by 编号, documents name it by 名称.
CREATE TABLE 库房信息表 (
    编号 INTEGER PRIMARY KEY,
    名称 VARCHAR(50)
);

CREATE INDEX ix_库房信息表_名称 ON 库房信息表 (名称);

-- One subject under which receipts (类别 入帐) or other expenses (类别 其它支出)
-- are booked. Documents store the subject by 名称.
CREATE TABLE 综合项目表 (
    编号 INTEGER PRIMARY KEY,
    类别 VARCHAR(20),
    二级科目 VARCHAR(50),
    名称 VARCHAR(50)
);

CREATE INDEX ix_综合项目表_类别名称 ON 综合项目表 (类别, 名称);
CREATE INDEX ix_综合项目表_名称 ON 综合项目表 (名称);

-- One project grouping sites, with its client, supervisor and budgets.
-- 完结标志: 1 in progress, 0 finished.
CREATE TABLE 工程项目表 (
    工程项目编号 VARCHAR(50) NOT NULL PRIMARY KEY,
    工程项目名称 VARCHAR(50),
    建设单位 VARCHAR(50),
    建设单位代表 VARCHAR(50),
    建设单位联系电话 VARCHAR(50),
    监理单位 VARCHAR(50),
    监理单位代表 VARCHAR(50),
    监理单位联系电话 VARCHAR(50),
    承建单位 VARCHAR(50),
    材料费预算 DOUBLE PRECISION,
    人工费预算 DOUBLE PRECISION,
    机械费预算 DOUBLE PRECISION,
    其它费预算 DOUBLE PRECISION,
    完结标志 INTEGER
);

CREATE INDEX ix_工程项目表_工程项目名称 ON 工程项目表 (工程项目名称);

-- One construction site: every business row names its site by 工地名称.
-- The site insert leaves 完结标志 out, so a new site starts active (1).
CREATE TABLE 工地名称 (
    工地编号 INTEGER PRIMARY KEY,
    工地名称 VARCHAR(50),
    楼层 INTEGER,
    结构 VARCHAR(50),
    建筑面积 DOUBLE PRECISION,
    项目地址 VARCHAR(50),
    开始日期 DATE,
    竣工日期 DATE,
    预算金额 DOUBLE PRECISION,
    材料入库流程 VARCHAR(50),
    工程项目编号 VARCHAR(50),
    计划审核流程 VARCHAR(50),
    材料费预算 DOUBLE PRECISION,
    人工费预算 DOUBLE PRECISION,
    机械费预算 DOUBLE PRECISION,
    其它费预算 DOUBLE PRECISION,
    单位 VARCHAR(50),
    完结标志 INTEGER DEFAULT 1
);

CREATE INDEX ix_工地名称_工地名称 ON 工地名称 (工地名称);
CREATE INDEX ix_工地名称_工程项目编号 ON 工地名称 (工程项目编号);

-- One contract party (the company itself included), numbered FBS + 3 digits.
CREATE TABLE 分包商 (
    编号 VARCHAR(11) NOT NULL PRIMARY KEY,
    分包商名称 VARCHAR(30),
    法人代表 VARCHAR(10),
    法人职务 VARCHAR(10),
    邮政编号 VARCHAR(10),
    电话 VARCHAR(30),
    地址 VARCHAR(50),
    银行 VARCHAR(30),
    帐号 VARCHAR(20),
    备注 VARCHAR(100)
);

CREATE INDEX ix_分包商_分包商名称 ON 分包商 (分包商名称);

-- One main contract or sub-contract (number FBHT + yymmdd + serial) with its
-- two review levels. 结算标志 is inverted: non-zero while open, 0 once settled.
CREATE TABLE 合同表 (
    编号 VARCHAR(13) NOT NULL,
    合同名称 VARCHAR(25),
    工程名称 VARCHAR(25),
    甲方编号 VARCHAR(6),
    乙方编号 VARCHAR(6),
    工程概述 VARCHAR(100),
    施工地址 VARCHAR(50),
    质保金 DOUBLE PRECISION,
    付款限额 INTEGER,
    开始时间 DATE,
    结束时间 DATE,
    签订日期 DATE,
    备注 VARCHAR(250),
    结算标志 INTEGER,
    审核状态 VARCHAR(20),
    制单人 VARCHAR(50),
    合同金额 DOUBLE PRECISION,
    审核状态2 VARCHAR(20),
    状态 INTEGER,
    级别 INTEGER,
    审核人 VARCHAR(50),
    审核日期 DATE,
    审核意见 VARCHAR(200),
    审核人2 VARCHAR(50),
    审核日期2 DATE,
    审核意见2 VARCHAR(200),
    UNIQUE (编号)
);

CREATE INDEX ix_合同表_工程名称签订日期 ON 合同表 (工程名称, 签订日期);
CREATE INDEX ix_合同表_审核状态工程名称 ON 合同表 (审核状态, 工程名称);
CREATE INDEX ix_合同表_甲方编号 ON 合同表 (甲方编号);
CREATE INDEX ix_合同表_乙方编号 ON 合同表 (乙方编号);

-- One purchase contract (number GXHT + yymmdd + serial) of a supplier (乙方,
-- by supplier name) for one site, with its two review levels.
-- 结算标志: 0 open, 1 settled, and rows are inserted without it.
CREATE TABLE 供销合同表 (
    编号 VARCHAR(13) NOT NULL,
    日期 DATE,
    工地名称 VARCHAR(50),
    甲方 VARCHAR(50),
    甲方地址 VARCHAR(100),
    甲方邮编 VARCHAR(20),
    甲方电话 VARCHAR(30),
    甲方法人 VARCHAR(30),
    甲方法人职务 VARCHAR(30),
    乙方 VARCHAR(50),
    乙方地址 VARCHAR(100),
    乙方邮编 VARCHAR(20),
    乙方电话 VARCHAR(30),
    乙方法人 VARCHAR(30),
    乙方法人职务 VARCHAR(30),
    付款限额 DOUBLE PRECISION,
    合同金额 DOUBLE PRECISION,
    备注 VARCHAR(300),
    制单人 VARCHAR(50),
    审核状态 VARCHAR(20),
    审核意见 VARCHAR(200),
    审核日期 DATE,
    审核人 VARCHAR(50),
    结算标志 INTEGER DEFAULT 0,
    审核状态2 VARCHAR(20),
    审核意见2 VARCHAR(200),
    审核日期2 DATE,
    审核人2 VARCHAR(50),
    状态 INTEGER,
    级别 INTEGER,
    结算日期 DATE,
    UNIQUE (编号)
);

CREATE INDEX ix_供销合同表_工地名称日期 ON 供销合同表 (工地名称, 日期);
CREATE INDEX ix_供销合同表_审核状态工地名称 ON 供销合同表 (审核状态, 工地名称);
CREATE INDEX ix_供销合同表_乙方 ON 供销合同表 (乙方);

-- One supplier. 类别 is five '0'/'1' flags: bulk, sundry, machinery, rental,
-- haulage. 付款限额 is the payable percentage of delivered value.
CREATE TABLE 原材料供应商 (
    编号 INTEGER PRIMARY KEY,
    类别 VARCHAR(5),
    供应商名称 VARCHAR(50),
    姓名 VARCHAR(50),
    法人职务 VARCHAR(30),
    邮政编号 VARCHAR(20),
    电话 VARCHAR(30),
    地址 VARCHAR(100),
    付款限额 DOUBLE PRECISION,
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    核算标志 INTEGER
);

CREATE INDEX ix_原材料供应商_供应商名称 ON 原材料供应商 (供应商名称);

-- One payment to a supplier (number FK + yymmdd + serial in 工资编号), with or
-- without a purchase contract (合同编号 empty or null: without).
-- 行ID lets a supplier settlement record exactly which payments it marked.
-- 结算标志: 0 until a settlement covers the payment.
CREATE TABLE 供应商帐目明细 (
    行ID @IDENTITY@,
    工资编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    姓名 VARCHAR(50),
    类别 VARCHAR(20),
    支取金额 DOUBLE PRECISION,
    大写 VARCHAR(80),
    银行 VARCHAR(50),
    银行帐号 VARCHAR(50),
    票据号码 VARCHAR(50),
    备注 VARCHAR(150),
    付款类别 VARCHAR(6),
    工地名称 VARCHAR(50),
    结算编号 VARCHAR(50),
    结算标志 INTEGER DEFAULT 0,
    结算日期 DATE,
    经办人 VARCHAR(50),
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
    付款状态 INTEGER,
    合同编号 VARCHAR(50),
    供应商类别 VARCHAR(50),
    UNIQUE (工资编号)
);

CREATE INDEX ix_供应商帐目明细_工地名称日期 ON 供应商帐目明细 (工地名称, 日期);
CREATE INDEX ix_供应商帐目明细_审核状态工地名称 ON 供应商帐目明细 (审核状态, 工地名称);
CREATE INDEX ix_供应商帐目明细_姓名 ON 供应商帐目明细 (姓名);
CREATE INDEX ix_供应商帐目明细_结算编号 ON 供应商帐目明细 (结算编号);
CREATE INDEX ix_供应商帐目明细_合同编号 ON 供应商帐目明细 (合同编号);
