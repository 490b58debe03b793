-- Month declarations: services rendered on invoices (plain and conjugated), item-based
-- declarations, services contracted, no-movement declarations and the monthly closings.

-- Services rendered, one row per invoice form of the taxpayer's month (cfc_ctr: the form's
-- control number in frmtrn02). Items 1 to 3 are the taxpayer's first three service-list items.
CREATE TABLE dectrn02 (
    prf_cod     varchar(20)   NOT NULL,
    usr_cnpj    varchar(20)   NOT NULL,
    cpt_ano     smallint      NOT NULL,
    cpt_mes     smallint      NOT NULL,
    cfc_ctr     integer       NOT NULL,
    spu_dat     date          NOT NULL DEFAULT '0001-01-01',
    spu_impret  char(3)       NOT NULL DEFAULT '',
    spu_issret  numeric(12,2) NOT NULL DEFAULT 0,
    spu_val     numeric(12,2) NOT NULL DEFAULT 0,
    spu_valtrib numeric(12,2) NOT NULL DEFAULT 0,
    spu_iss     numeric(12,2) NOT NULL DEFAULT 0,
    spu_dte     date          NOT NULL DEFAULT '0001-01-01',
    out_cnpj    varchar(20)   NOT NULL DEFAULT '',
    spu_dia     smallint      NOT NULL DEFAULT 0,
    spu_item1   varchar(5)    NOT NULL DEFAULT '',
    spu_item2   varchar(5)    NOT NULL DEFAULT '',
    spu_item3   varchar(5)    NOT NULL DEFAULT '',
    spu_ativ1   varchar(60)   NOT NULL DEFAULT '',
    spu_ativ2   varchar(60)   NOT NULL DEFAULT '',
    spu_ativ3   varchar(60)   NOT NULL DEFAULT '',
    spu_aliq1   numeric(5,1)  NOT NULL DEFAULT 0,
    spu_aliq2   numeric(5,1)  NOT NULL DEFAULT 0,
    spu_aliq3   numeric(5,1)  NOT NULL DEFAULT 0,
    spu_val1    numeric(12,2) NOT NULL DEFAULT 0,
    spu_val2    numeric(12,2) NOT NULL DEFAULT 0,
    spu_val3    numeric(12,2) NOT NULL DEFAULT 0,
    spu_cid1    integer       NOT NULL DEFAULT 0,
    spu_cid2    integer       NOT NULL DEFAULT 0,
    spu_cid3    integer       NOT NULL DEFAULT 0,
    spu_cidn1   varchar(60)   NOT NULL DEFAULT '',
    spu_cidn2   varchar(60)   NOT NULL DEFAULT '',
    spu_cidn3   varchar(60)   NOT NULL DEFAULT '',
    spu_locr1   char(3)       NOT NULL DEFAULT '',
    spu_locr2   char(3)       NOT NULL DEFAULT '',
    spu_locr3   char(3)       NOT NULL DEFAULT '',
    spu_benef   numeric(12,2) NOT NULL DEFAULT 0,
    spu_ded     numeric(12,2) NOT NULL DEFAULT 0,
    spu_obs     varchar(20)   NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc_ctr)
);

-- Services rendered on conjugated invoices (cfc1_ctr: the form's control number in frmtrn04).
CREATE TABLE dectrn09 (
    prf_cod      varchar(20)   NOT NULL,
    usr_cnpj     varchar(20)   NOT NULL,
    cpt_ano      smallint      NOT NULL,
    cpt_mes      smallint      NOT NULL,
    cfc1_ctr     integer       NOT NULL,
    spu1_impret  char(3)       NOT NULL DEFAULT '',
    spu1_dat     date          NOT NULL DEFAULT '0001-01-01',
    spu1_issret  numeric(12,2) NOT NULL DEFAULT 0,
    spu1_benef   numeric(12,2) NOT NULL DEFAULT 0,
    spu1_ded     numeric(12,2) NOT NULL DEFAULT 0,
    spu1_val     numeric(12,2) NOT NULL DEFAULT 0,
    spu1_valtrib numeric(12,2) NOT NULL DEFAULT 0,
    spu1_iss     numeric(12,2) NOT NULL DEFAULT 0,
    spu1_dte     date          NOT NULL DEFAULT '0001-01-01',
    out_cnpj     varchar(20)   NOT NULL DEFAULT '',
    spu1_dia     smallint      NOT NULL DEFAULT 0,
    spu1_item1   varchar(5)    NOT NULL DEFAULT '',
    spu1_item2   varchar(5)    NOT NULL DEFAULT '',
    spu1_item3   varchar(5)    NOT NULL DEFAULT '',
    spu1_aliq1   numeric(5,1)  NOT NULL DEFAULT 0,
    spu1_aliq2   numeric(5,1)  NOT NULL DEFAULT 0,
    spu1_aliq3   numeric(5,1)  NOT NULL DEFAULT 0,
    spu1_ativ1   varchar(60)   NOT NULL DEFAULT '',
    spu1_ativ2   varchar(60)   NOT NULL DEFAULT '',
    spu1_ativ3   varchar(60)   NOT NULL DEFAULT '',
    spu1_val1    numeric(12,2) NOT NULL DEFAULT 0,
    spu1_val2    numeric(12,2) NOT NULL DEFAULT 0,
    spu1_val3    numeric(12,2) NOT NULL DEFAULT 0,
    spu1_cid1    integer       NOT NULL DEFAULT 0,
    spu1_cid2    integer       NOT NULL DEFAULT 0,
    spu1_cid3    integer       NOT NULL DEFAULT 0,
    spu1_cidn1   varchar(60)   NOT NULL DEFAULT '',
    spu1_cidn2   varchar(60)   NOT NULL DEFAULT '',
    spu1_cidn3   varchar(60)   NOT NULL DEFAULT '',
    spu1_locr1   char(3)       NOT NULL DEFAULT '',
    spu1_locr2   char(3)       NOT NULL DEFAULT '',
    spu1_locr3   char(3)       NOT NULL DEFAULT '',
    spu1_obs     varchar(20)   NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, usr_cnpj, cpt_ano, cpt_mes, cfc1_ctr)
);

-- Item-based declarations of services rendered (financial institutions, taxpayers that issue no
-- invoices): a header per declaration number of the month ...
CREATE TABLE dectrn02a (
    prf_cod     varchar(20)   NOT NULL,
    usr_cnpj    varchar(20)   NOT NULL,
    cpt_ano     smallint      NOT NULL,
    cpt_mes     smallint      NOT NULL,
    spf_num     smallint      NOT NULL,
    spf_dat     date          NOT NULL DEFAULT '0001-01-01',
    spf_issret  numeric(12,2) NOT NULL DEFAULT 0,
    spf_val     numeric(12,2) NOT NULL DEFAULT 0,
    spf_valtrib numeric(12,2) NOT NULL DEFAULT 0,
    spf_iss     numeric(12,2) NOT NULL DEFAULT 0,
    spf_dia     smallint      NOT NULL DEFAULT 0,
    spf_benef   numeric(12,2) NOT NULL DEFAULT 0,
    spf_ded     numeric(12,2) NOT NULL DEFAULT 0,
    spf_obs     varchar(20)   NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num)
);

-- ... and its items. Items may exist before their header (the pre-fill creates them first), so
-- no foreign key ties them.
CREATE TABLE dectrn02a1 (
    prf_cod   varchar(20)   NOT NULL,
    usr_cnpj  varchar(20)   NOT NULL,
    cpt_ano   smallint      NOT NULL,
    cpt_mes   smallint      NOT NULL,
    spf_num   smallint      NOT NULL,
    spf_item  smallint      NOT NULL,
    spf_itemd varchar(80)   NOT NULL DEFAULT '',
    spf_itemv numeric(10,2) NOT NULL DEFAULT 0,
    spf_itemq integer       NOT NULL DEFAULT 0,
    spf_itema numeric(4,1)  NOT NULL DEFAULT 0,
    spf_cnae  integer       NOT NULL DEFAULT 0,
    PRIMARY KEY (prf_cod, usr_cnpj, cpt_ano, cpt_mes, spf_num, spf_item)
);

-- Services contracted by tax substitutes: out_cnpj is the contractor (the taxpayer declaring),
-- usr_cnpj the provider of the document.
CREATE TABLE dectrn03 (
    prf_cod     varchar(20)   NOT NULL,
    out_cnpj    varchar(20)   NOT NULL,
    cpt_ano     smallint      NOT NULL,
    cpt_mes     smallint      NOT NULL,
    usr_cnpj    varchar(20)   NOT NULL,
    tdf_cod     smallint      NOT NULL,
    scu_num     varchar(10)   NOT NULL,
    scu_impret  char(3)       NOT NULL DEFAULT '',
    scu_dat     date          NOT NULL DEFAULT '0001-01-01',
    scu_issret  numeric(12,2) NOT NULL DEFAULT 0,
    scu_val     numeric(12,2) NOT NULL DEFAULT 0,
    scu_valtrib numeric(12,2) NOT NULL DEFAULT 0,
    scu_iss     numeric(12,2) NOT NULL DEFAULT 0,
    scu_dte     date          NOT NULL DEFAULT '0001-01-01',
    scu_dia     smallint      NOT NULL DEFAULT 0,
    scu_dtpag   date          NOT NULL DEFAULT '0001-01-01',
    scu_item1   varchar(5)    NOT NULL DEFAULT '',
    scu_item2   varchar(5)    NOT NULL DEFAULT '',
    scu_item3   varchar(5)    NOT NULL DEFAULT '',
    scu_ativ1   varchar(60)   NOT NULL DEFAULT '',
    scu_ativ2   varchar(60)   NOT NULL DEFAULT '',
    scu_ativ3   varchar(60)   NOT NULL DEFAULT '',
    scu_aliq1   numeric(5,1)  NOT NULL DEFAULT 0,
    scu_aliq2   numeric(5,1)  NOT NULL DEFAULT 0,
    scu_aliq3   numeric(5,1)  NOT NULL DEFAULT 0,
    scu_val1    numeric(12,2) NOT NULL DEFAULT 0,
    scu_val2    numeric(12,2) NOT NULL DEFAULT 0,
    scu_val3    numeric(12,2) NOT NULL DEFAULT 0,
    scu_cid1    integer       NOT NULL DEFAULT 0,
    scu_cid2    integer       NOT NULL DEFAULT 0,
    scu_cid3    integer       NOT NULL DEFAULT 0,
    scu_cidn1   varchar(60)   NOT NULL DEFAULT '',
    scu_cidn2   varchar(60)   NOT NULL DEFAULT '',
    scu_cidn3   varchar(60)   NOT NULL DEFAULT '',
    scu_locr1   char(3)       NOT NULL DEFAULT '',
    scu_locr2   char(3)       NOT NULL DEFAULT '',
    scu_locr3   char(3)       NOT NULL DEFAULT '',
    scu_benef   numeric(12,2) NOT NULL DEFAULT 0,
    PRIMARY KEY (prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, scu_num)
);
-- The duplicate-document check looks a provider's document up in every month and contractor of
-- the municipality each time a document is saved.
CREATE INDEX dectrn03_document ON dectrn03 (prf_cod, usr_cnpj, tdf_cod, scu_num);

-- Services contracted by contractors that are not tax substitutes.
CREATE TABLE dectrn14 (
    prf_cod      varchar(20)   NOT NULL,
    out_cnpj     varchar(20)   NOT NULL,
    cpt_ano      smallint      NOT NULL,
    cpt_mes      smallint      NOT NULL,
    usr_cnpj     varchar(20)   NOT NULL,
    tdf_cod      smallint      NOT NULL,
    scu1_num     varchar(10)   NOT NULL,
    scu1_dat     date          NOT NULL DEFAULT '0001-01-01',
    scu1_issret  numeric(12,2) NOT NULL DEFAULT 0,
    scu1_val     numeric(12,2) NOT NULL DEFAULT 0,
    scu1_valtrib numeric(12,2) NOT NULL DEFAULT 0,
    scu1_iss     numeric(12,2) NOT NULL DEFAULT 0,
    scu1_dte     date          NOT NULL DEFAULT '0001-01-01',
    scu1_dia     smallint      NOT NULL DEFAULT 0,
    scu1_impret  char(3)       NOT NULL DEFAULT '',
    scu1_item1   varchar(5)    NOT NULL DEFAULT '',
    scu1_item2   varchar(5)    NOT NULL DEFAULT '',
    scu1_item3   varchar(5)    NOT NULL DEFAULT '',
    scu1_ativ1   varchar(60)   NOT NULL DEFAULT '',
    scu1_ativ2   varchar(60)   NOT NULL DEFAULT '',
    scu1_ativ3   varchar(60)   NOT NULL DEFAULT '',
    scu1_aliq1   numeric(5,1)  NOT NULL DEFAULT 0,
    scu1_aliq2   numeric(5,1)  NOT NULL DEFAULT 0,
    scu1_aliq3   numeric(5,1)  NOT NULL DEFAULT 0,
    scu1_val1    numeric(12,2) NOT NULL DEFAULT 0,
    scu1_val2    numeric(12,2) NOT NULL DEFAULT 0,
    scu1_val3    numeric(12,2) NOT NULL DEFAULT 0,
    scu1_cid1    integer       NOT NULL DEFAULT 0,
    scu1_cid2    integer       NOT NULL DEFAULT 0,
    scu1_cid3    integer       NOT NULL DEFAULT 0,
    scu1_cidn1   varchar(60)   NOT NULL DEFAULT '',
    scu1_cidn2   varchar(60)   NOT NULL DEFAULT '',
    scu1_cidn3   varchar(60)   NOT NULL DEFAULT '',
    scu1_locr1   char(3)       NOT NULL DEFAULT '',
    scu1_locr2   char(3)       NOT NULL DEFAULT '',
    scu1_locr3   char(3)       NOT NULL DEFAULT '',
    scu1_benef   numeric(12,2) NOT NULL DEFAULT 0,
    PRIMARY KEY (prf_cod, out_cnpj, cpt_ano, cpt_mes, usr_cnpj, tdf_cod, scu1_num)
);

-- No-movement declarations: the taxpayer rendered no service in the month (dnm_canc "SIM" when
-- the declaration was cancelled).
CREATE TABLE dectrn04 (
    prf_cod  varchar(20) NOT NULL,
    usr_cnpj varchar(20) NOT NULL,
    dnm_ano  smallint    NOT NULL,
    dnm_mes  smallint    NOT NULL,
    dnm_canc char(3)     NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, usr_cnpj, dnm_ano, dnm_mes)
);

-- Monthly closing of a taxpayer: a row closes the month for it.
CREATE TABLE dectrn01 (
    prf_cod  varchar(20)   NOT NULL,
    usr_cnpj varchar(20)   NOT NULL,
    enc_ano  smallint      NOT NULL,
    enc_mes  smallint      NOT NULL,
    enc_vlr  numeric(12,2) NOT NULL DEFAULT 0,
    PRIMARY KEY (prf_cod, usr_cnpj, enc_ano, enc_mes)
);

-- Monthly closing of a service taker (as tax substitute).
CREATE TABLE dectrn01a (
    prf_cod  varchar(20)   NOT NULL,
    out_cnpj varchar(20)   NOT NULL,
    enct_ano smallint      NOT NULL,
    enct_mes smallint      NOT NULL,
    enct_vlr numeric(12,2) NOT NULL DEFAULT 0,
    PRIMARY KEY (prf_cod, out_cnpj, enct_ano, enct_mes)
);
