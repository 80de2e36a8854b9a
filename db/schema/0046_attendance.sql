-- Daily attendance: one row per person and day at a site. 年, 月 and 日
-- repeat the parts of 日期 for the monthly and yearly tables. Two
-- workstations entering the same day must not both store a person-day, so
-- the key is unique here as well as checked by the save.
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
    UNIQUE (日期, 工地名称, 部门, 姓名)
);

CREATE INDEX ix_员工考勤表_工地名称年月 ON 员工考勤表 (工地名称, 年, 月);
CREATE INDEX ix_员工考勤表_工地名称日期 ON 员工考勤表 (工地名称, 日期);
