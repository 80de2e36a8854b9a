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
