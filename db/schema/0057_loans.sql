-- Loans of site materials and tools (借用表): one row per loan line, and
-- every line is a document of its own under its 编号 (JY + yymmdd +
-- serial). A loan takes its quantity out of the store at the row's average
-- price; returns add to 已还数量 on the same row and put the quantity back.
-- 归还标志 is "未还" while the loan is open and "已还" once a return closed
-- it; 归还人 and 归还日期 hold the latest return. No review: a loan counts
-- from its save.
CREATE TABLE 借用表 (
    行ID @IDENTITY@,
    编号 VARCHAR(11) NOT NULL,
    日期 DATE,
    品名 VARCHAR(80),
    规格 VARCHAR(80),
    数量 DOUBLE PRECISION,
    经手人 VARCHAR(50),
    制单人 VARCHAR(50),
    归还标志 VARCHAR(10),
    备注 VARCHAR(100),
    工地名称 VARCHAR(30),
    承包商名称 VARCHAR(50),
    已还数量 DOUBLE PRECISION,
    单位 VARCHAR(30),
    库房名称 VARCHAR(50),
    类别 VARCHAR(30),
    归还人 VARCHAR(30),
    归还日期 DATE
);

CREATE UNIQUE INDEX ux_借用表_编号 ON 借用表 (编号);
CREATE INDEX ix_借用表_工地名称日期 ON 借用表 (工地名称, 日期);
CREATE INDEX ix_借用表_归还标志工地名称 ON 借用表 (归还标志, 工地名称);
CREATE INDEX ix_借用表_品名规格 ON 借用表 (品名, 规格);
