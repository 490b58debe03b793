-- Administration tables: required program version, the municipality record, the users of the
-- system and the municipality's competence months. Their rows come with the database; the
-- program writes only the municipality record's connection columns (at activation).

-- Required program versions; the row with the highest reg_num is in force.
CREATE TABLE admtrn00 (
    reg_num    smallint    NOT NULL PRIMARY KEY,
    reg_versao varchar(10) NOT NULL DEFAULT ''
);

-- The municipality record, one row per municipality (key: its CNPJ, masked).
CREATE TABLE admtrn01 (
    prf_cod      varchar(20)   NOT NULL PRIMARY KEY,
    prf_nom      varchar(60)   NOT NULL DEFAULT '',
    prf_snh      varchar(40)   NOT NULL DEFAULT '',
    prf_nfmodelo smallint      NOT NULL DEFAULT 0,
    prf_cep      integer       NOT NULL DEFAULT 0,
    prf_cidcod   integer       NOT NULL DEFAULT 0,
    prf_convenio varchar(4)    NOT NULL DEFAULT '',
    prf_idbarra  integer       NOT NULL DEFAULT 0,
    prf_ddv      smallint      NOT NULL DEFAULT 0,
    prf_guia     numeric(10,0) NOT NULL DEFAULT 0,
    prf_txe      numeric(12,2) NOT NULL DEFAULT 0,
    prf_cpent    numeric(10,0) NOT NULL DEFAULT 0,
    prf_decreto  varchar(130)  NOT NULL DEFAULT '',
    prf_db       varchar(10)   NOT NULL DEFAULT '',
    prf_srvip    varchar(15)   NOT NULL DEFAULT '',
    prf_srvnom   varchar(15)   NOT NULL DEFAULT '',
    prf_dbname   varchar(15)   NOT NULL DEFAULT '',
    prf_dbusr    varchar(15)   NOT NULL DEFAULT '',
    prf_dbsnh    varchar(20)   NOT NULL DEFAULT ''
);

-- Users of the system; usrw_snh holds the password in its encoded (substituted) form.
CREATE TABLE webusr (
    usrw_cod integer     NOT NULL PRIMARY KEY,
    usrw_snh varchar(40) NOT NULL DEFAULT '',
    usrw_prf varchar(20) NOT NULL DEFAULT '',
    usrw_nom varchar(60) NOT NULL DEFAULT ''
);

-- Competence months of a municipality: cpt_fech 'SIM' closed, 'NAO' open.
CREATE TABLE dectrn05 (
    prf_cod  varchar(20) NOT NULL,
    cpt_ano  smallint    NOT NULL,
    cpt_mes  smallint    NOT NULL,
    cpt_fech char(3),
    PRIMARY KEY (prf_cod, cpt_ano, cpt_mes)
);

-- Payment documents: the key and the two yes/no flags the activation repairs. The subsystem that
-- issues the documents adds its columns.
CREATE TABLE rectrn01 (
    prf_cod  varchar(20) NOT NULL,
    rec_doc  varchar(10) NOT NULL,
    rec_canc char(3),
    rec_dva  char(3),
    PRIMARY KEY (prf_cod, rec_doc)
);
