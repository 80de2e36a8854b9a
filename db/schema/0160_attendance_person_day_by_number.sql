-- A person-day is one per employee number: two employees of one
-- department and name at a site (namesakes the register allows) each
-- have their own day, stored under their numbers. Names stay unique per
-- day only among rows that kept no number, which are found by them.
-- The table is made again because SQLite cannot drop the key it was
-- created with (no view or trigger reads it).
ALTER TABLE 员工考勤表 RENAME TO 员工考勤表_按姓名;

CREATE TABLE 员工考勤表 (
    日期 DATE NOT NULL,
    年 INTEGER NOT NULL,
    月 INTEGER NOT NULL,
    日 INTEGER NOT NULL,
    工地名称 VARCHAR(50) NOT NULL,
    部门 VARCHAR(30) NOT NULL,
    姓名 VARCHAR(30) NOT NULL,
    出勤 DOUBLE PRECISION DEFAULT 0,
    事假 DOUBLE PRECISION DEFAULT 0,
    病假 DOUBLE PRECISION DEFAULT 0,
    加班 DOUBLE PRECISION DEFAULT 0,
    员工编号 VARCHAR(20)
);

INSERT INTO 员工考勤表 (日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 事假, 病假, 加班, 员工编号)
SELECT 日期, 年, 月, 日, 工地名称, 部门, 姓名, 出勤, 事假, 病假, 加班, 员工编号 FROM 员工考勤表_按姓名;

DROP TABLE 员工考勤表_按姓名;

CREATE INDEX ix_员工考勤表_工地名称年月 ON 员工考勤表 (工地名称, 年, 月);
CREATE INDEX ix_员工考勤表_工地名称日期 ON 员工考勤表 (工地名称, 日期);
CREATE INDEX ix_员工考勤表_员工编号 ON 员工考勤表 (员工编号, 工地名称, 日期);
CREATE INDEX ix_员工考勤表_日期工地姓名 ON 员工考勤表 (日期, 工地名称, 部门, 姓名);
CREATE UNIQUE INDEX ux_员工考勤表_日期工地员工 ON 员工考勤表 (日期, 工地名称, 员工编号);
CREATE UNIQUE INDEX ux_员工考勤表_日期工地姓名无编号 ON 员工考勤表 (日期, 工地名称, 部门, 姓名) WHERE 员工编号 IS NULL;
