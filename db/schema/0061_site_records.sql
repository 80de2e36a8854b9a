-- Site logs: one sheet per site, day and recorder. The three record columns
-- take what their entry boxes accept (500 characters), the remarks as much.
CREATE TABLE 施工日志表 (
    工地名称 VARCHAR(30) NOT NULL,
    日期 DATE NOT NULL,
    年 VARCHAR(4),
    月 VARCHAR(2),
    日 VARCHAR(2),
    星期 VARCHAR(2),
    白天天气 VARCHAR(15),
    夜间天气 VARCHAR(15),
    白天风力 VARCHAR(15),
    夜间风力 VARCHAR(15),
    白天最高气温 VARCHAR(5),
    白天最低气温 VARCHAR(5),
    夜间最高气温 VARCHAR(5),
    夜间最低气温 VARCHAR(5),
    白天备注 VARCHAR(500),
    夜间备注 VARCHAR(500),
    生产记录 VARCHAR(500),
    技术安全记录 VARCHAR(500),
    材料进场记录 VARCHAR(500),
    工程负责人 VARCHAR(15),
    记录人 VARCHAR(15) NOT NULL,
    UNIQUE (工地名称, 日期, 记录人)
);

CREATE INDEX ix_施工日志表_工地名称年月日 ON 施工日志表 (工地名称, 年, 月, 日);

-- Safety and quality inspections: one row per number, unarchived until an
-- archivist files it. Dates are days; an empty one is NULL.
CREATE TABLE 安全检查记录表 (
    编号 VARCHAR(20) NOT NULL,
    工地名称 VARCHAR(50),
    检查类型 VARCHAR(20),
    被检查单位 VARCHAR(100),
    检查单位 VARCHAR(100),
    参加单位 VARCHAR(200),
    参加人 VARCHAR(2000),
    检查项目 VARCHAR(2000),
    检查记录 VARCHAR(2000),
    检查结论 VARCHAR(2000),
    复查意见 VARCHAR(2000),
    复查人 VARCHAR(50),
    复查日期 DATE,
    检查负责人 VARCHAR(50),
    技术科 VARCHAR(50),
    安全科 VARCHAR(50),
    日期 DATE,
    填表人 VARCHAR(50),
    归档状态 VARCHAR(10),
    归档人 VARCHAR(50),
    归档日期 DATE,
    UNIQUE (编号)
);

CREATE TABLE 质量检查记录表 (
    编号 VARCHAR(20) NOT NULL,
    工地名称 VARCHAR(50),
    检查类型 VARCHAR(20),
    被检查单位 VARCHAR(100),
    检查单位 VARCHAR(100),
    参加单位 VARCHAR(200),
    参加人 VARCHAR(2000),
    检查项目 VARCHAR(2000),
    检查记录 VARCHAR(2000),
    检查结论 VARCHAR(2000),
    复查意见 VARCHAR(2000),
    复查人 VARCHAR(50),
    复查日期 DATE,
    检查负责人 VARCHAR(50),
    技术科 VARCHAR(50),
    安全科 VARCHAR(50),
    日期 DATE,
    填表人 VARCHAR(50),
    归档状态 VARCHAR(10),
    归档人 VARCHAR(50),
    归档日期 DATE,
    UNIQUE (编号)
);

CREATE INDEX ix_安全检查记录表_归档状态 ON 安全检查记录表 (归档状态, 工地名称);
CREATE INDEX ix_质量检查记录表_归档状态 ON 质量检查记录表 (归档状态, 工地名称);

-- Meeting minutes of the sites, one row per HY number, archived like the
-- inspections.
CREATE TABLE 会议纪要 (
    编号 VARCHAR(20) NOT NULL,
    工地名称 VARCHAR(50),
    会议性质 VARCHAR(50),
    会议主题 VARCHAR(200),
    会议地点 VARCHAR(100),
    主持人 VARCHAR(50),
    参加单位 VARCHAR(2000),
    参加人 VARCHAR(2000),
    会议内容 VARCHAR(4000),
    记录人 VARCHAR(50),
    日期 DATE,
    归档状态 VARCHAR(10),
    归档人 VARCHAR(50),
    归档日期 DATE,
    UNIQUE (编号)
);

CREATE INDEX ix_会议纪要_归档状态 ON 会议纪要 (归档状态, 工地名称);
