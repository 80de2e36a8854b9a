-- The claims, rewards and changes keep an opinion as long as the review
-- service accepts (200 characters, as every other reviewed table). A
-- column's width cannot be changed the same way on both backends: the
-- opinion moves to a new column of the right width under its own name.
ALTER TABLE 合同索赔表 ADD COLUMN 审核意见宽 VARCHAR(200);
UPDATE 合同索赔表 SET 审核意见宽 = 审核意见;
ALTER TABLE 合同索赔表 DROP COLUMN 审核意见;
ALTER TABLE 合同索赔表 RENAME COLUMN 审核意见宽 TO 审核意见;

ALTER TABLE 合同奖励表 ADD COLUMN 审核意见宽 VARCHAR(200);
UPDATE 合同奖励表 SET 审核意见宽 = 审核意见;
ALTER TABLE 合同奖励表 DROP COLUMN 审核意见;
ALTER TABLE 合同奖励表 RENAME COLUMN 审核意见宽 TO 审核意见;

ALTER TABLE 合同变更表 ADD COLUMN 审核意见宽 VARCHAR(200);
UPDATE 合同变更表 SET 审核意见宽 = 审核意见;
ALTER TABLE 合同变更表 DROP COLUMN 审核意见;
ALTER TABLE 合同变更表 RENAME COLUMN 审核意见宽 TO 审核意见;

-- The registers list by site and date, the review lists by state and site.
CREATE INDEX ix_合同索赔表_工地名称登记日期 ON 合同索赔表 (工地名称, 登记日期);
CREATE INDEX ix_合同奖励表_工地名称登记日期 ON 合同奖励表 (工地名称, 登记日期);
CREATE INDEX ix_合同变更表_工地名称登记日期 ON 合同变更表 (工地名称, 登记日期);
CREATE INDEX ix_合同索赔表_审核状态工地名称 ON 合同索赔表 (审核状态, 工地名称);
CREATE INDEX ix_合同奖励表_审核状态工地名称 ON 合同奖励表 (审核状态, 工地名称);
CREATE INDEX ix_合同变更表_审核状态工地名称 ON 合同变更表 (审核状态, 工地名称);
