-- Fixed assets: the purchase columns 固定资产管理表 still lacked, one row per
-- purchase number, and the stays of purchased units at sites.
ALTER TABLE 固定资产管理表 ADD COLUMN 票据号码 VARCHAR(30);
ALTER TABLE 固定资产管理表 ADD COLUMN 已提折旧 DOUBLE PRECISION DEFAULT 0;
ALTER TABLE 固定资产管理表 ADD COLUMN 备注 VARCHAR(100);
ALTER TABLE 固定资产管理表 ADD COLUMN 状态 INTEGER DEFAULT 0;
CREATE UNIQUE INDEX ux_固定资产管理表_编号 ON 固定资产管理表 (编号);
CREATE INDEX ix_固定资产管理表_工地名称日期 ON 固定资产管理表 (工地名称, 日期);

-- One stay: some units of one purchase at one site; 出场日期 NULL while open.
CREATE TABLE 固定资产折旧表 (
    行ID @IDENTITY@,
    编号 VARCHAR(20) NOT NULL,
    工地名称 VARCHAR(50),
    资产编号 VARCHAR(30),
    资产名称 VARCHAR(50),
    规格 VARCHAR(50),
    单位 VARCHAR(20),
    数量 DOUBLE PRECISION,
    日折旧额 DOUBLE PRECISION,
    进场日期 DATE,
    出场日期 DATE,
    折旧额 DOUBLE PRECISION DEFAULT 0,
    备注 VARCHAR(100),
    UNIQUE (编号)
);

CREATE INDEX ix_固定资产折旧表_资产编号 ON 固定资产折旧表 (资产编号, 出场日期);
CREATE INDEX ix_固定资产折旧表_工地名称进场日期 ON 固定资产折旧表 (工地名称, 进场日期)
