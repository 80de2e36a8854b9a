-- A user name names one person across all departments (documents record
-- their maker and reviewer by name); above all nobody else can take the
-- superuser's name Velkan.
CREATE UNIQUE INDEX ux_用户表_PersonName ON 用户表 (PersonName);

-- The tree and the login list a department's users; the user window finds a
-- department by its name.
CREATE INDEX ix_部门表_GroupName ON 部门表 (GroupName);

-- "我的消息" lists a user's notices by publisher and date.
CREATE INDEX ix_信息发布表_登记日期 ON 信息发布表 (登记日期);
