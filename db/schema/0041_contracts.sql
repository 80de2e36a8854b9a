-- The work items of a main contract or sub-contract (header in 合同表).
-- 行ID keeps the order they were entered in; the actual columns belong to
-- the contract's settlement and stay NULL until it writes them.
CREATE TABLE 合同明细表 (
    行ID @IDENTITY@,
    合同编号 VARCHAR(13) NOT NULL,
    序号 DOUBLE PRECISION,
    项目名称 VARCHAR(50),
    工作量 DOUBLE PRECISION,
    单价 DOUBLE PRECISION,
    单位 VARCHAR(20),
    金额 DOUBLE PRECISION,
    bz1 VARCHAR(100),
    实际工作量 DOUBLE PRECISION,
    实际单价 DOUBLE PRECISION,
    实际金额 DOUBLE PRECISION
);

CREATE INDEX ix_合同明细表_合同编号 ON 合同明细表 (合同编号, 行ID);

-- A contract is one header row saved through the shared document steps,
-- which read a document's rows in 行ID order and refuse a screen older than
-- the stored rows; 修改序号 counts the saves, so a save that changed only
-- the work items still changes the header row.
ALTER TABLE 合同表 ADD COLUMN 行ID INTEGER;
ALTER TABLE 合同表 ADD COLUMN 修改序号 INTEGER DEFAULT 0;
