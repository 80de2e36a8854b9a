-- Internal notices between users: one row per notice, and one reading row per
-- recipient that records whether he has read it.
--
-- Recipients are named by user name in 被发布人 and 接收人, as the publishing
-- window shows them. A user name is unique only within a department, so the
-- reading row also carries the recipient's PersonID in 接收人ID: the main
-- window's unread check matches a user by his id alone.


-- One notice, numbered NEWS + yymmdd + a three-digit daily serial.
-- 被发布人 lists the recipients' names, each followed by a comma.
-- 信息状态 is "发布" once published, "待发布" while pending.
CREATE TABLE 信息发布表 (
    编号 VARCHAR(13) NOT NULL,
    信息名称 VARCHAR(100),
    内容 VARCHAR(2000),
    被发布人 TEXT,
    信息状态 VARCHAR(10),
    发布人 VARCHAR(50),
    登记日期 DATE,
    UNIQUE (编号)
);

CREATE INDEX ix_信息发布表_发布人状态 ON 信息发布表 (发布人, 信息状态);

-- One recipient of one notice. 阅读标志 0 while unread, 1 once read;
-- 阅读日期 is written when he reads it.
CREATE TABLE 信息阅读表 (
    行ID @IDENTITY@,
    接收人 VARCHAR(50),
    接收人ID VARCHAR(6),
    信息编号 VARCHAR(13) NOT NULL,
    阅读标志 INTEGER DEFAULT 0,
    阅读日期 DATE,
    UNIQUE (信息编号, 接收人ID)
);

CREATE INDEX ix_信息阅读表_接收人ID阅读标志 ON 信息阅读表 (接收人ID, 阅读标志);
CREATE INDEX ix_信息阅读表_接收人 ON 信息阅读表 (接收人);
