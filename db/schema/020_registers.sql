-- Registers kept by the program: taxpayers and their service-list items, support entities and
-- their items, service takers, activity codes and postal codes.
--
-- Conventions of every table from here on: texts are varchar of their width, yes/no flags
-- ("SIM"/"NAO") and other fixed texts are char(n); columns outside the key are NOT NULL with the
-- empty value as default ('' for texts, 0 for numbers, 0001-01-01, the empty date, for dates), so
-- the windows' filters (col = ?, col >= ?, col like ?) see every row.

-- Taxpayers of a municipality (key: the masked CNPJ or CPF). The twelve pru_ columns are written
-- with constants when a taxpayer is inserted and never read.
CREATE TABLE cadtrn04 (
    prf_cod       varchar(20)   NOT NULL,
    usr_cnpj      varchar(20)   NOT NULL,
    usr_substr    char(3)       NOT NULL DEFAULT '',
    usr_ativo     char(3)       NOT NULL DEFAULT '',
    usr_nomefan   varchar(60)   NOT NULL DEFAULT '',
    usr_mail      varchar(50)   NOT NULL DEFAULT '',
    usr_inscr     varchar(15)   NOT NULL DEFAULT '',
    usr_rsocial   varchar(60)   NOT NULL DEFAULT '',
    cnae_cod      integer       NOT NULL DEFAULT 0,
    usr_grpfis    smallint      NOT NULL DEFAULT 0,
    usr_natjur    smallint      NOT NULL DEFAULT 0,
    cep_cod       integer       NOT NULL DEFAULT 0,
    usr_bairro    varchar(40)   NOT NULL DEFAULT '',
    usr_end       varchar(60)   NOT NULL DEFAULT '',
    usr_numero    varchar(5)    NOT NULL DEFAULT '',
    usr_compl     varchar(10)   NOT NULL DEFAULT '',
    usr_setor     varchar(10)   NOT NULL DEFAULT '',
    usr_zona      varchar(10)   NOT NULL DEFAULT '',
    usr_quadra    varchar(10)   NOT NULL DEFAULT '',
    usr_lote      varchar(10)   NOT NULL DEFAULT '',
    usr_distrito  varchar(30)   NOT NULL DEFAULT '',
    usr_foneddd   smallint      NOT NULL DEFAULT 0,
    usr_fone      integer       NOT NULL DEFAULT 0,
    usr_faxddd    smallint      NOT NULL DEFAULT 0,
    usr_fax       integer       NOT NULL DEFAULT 0,
    usr_celddd    smallint      NOT NULL DEFAULT 0,
    usr_cel       integer       NOT NULL DEFAULT 0,
    usr_regime    smallint      NOT NULL DEFAULT 0,
    usr_beneficio smallint      NOT NULL DEFAULT 0,
    usr_dtest     date          NOT NULL DEFAULT '0001-01-01',
    tuf_cod       varchar(4)    NOT NULL DEFAULT '',
    usr_qtde      numeric(10,3) NOT NULL DEFAULT 0,
    usr_perc      numeric(8,4)  NOT NULL DEFAULT 0,
    usr_obs       varchar(60)   NOT NULL DEFAULT '',
    usr_dti       date          NOT NULL DEFAULT '0001-01-01',
    usr_tpd       smallint      NOT NULL DEFAULT 0,
    usr_atvprinc  varchar(30)   NOT NULL DEFAULT '',
    usr_inss      varchar(15)   NOT NULL DEFAULT '',
    usr_ie        varchar(20)   NOT NULL DEFAULT '',
    usr_endcob    varchar(60)   NOT NULL DEFAULT '',
    usr_numcob    varchar(5)    NOT NULL DEFAULT '',
    usr_baicob    varchar(40)   NOT NULL DEFAULT '',
    usr_cidcob    varchar(40)   NOT NULL DEFAULT '',
    usr_ufcob     char(2)       NOT NULL DEFAULT '',
    usr_cepcob    integer       NOT NULL DEFAULT 0,
    usr_ss        char(3)       NOT NULL DEFAULT '',
    pru_nirr      integer       NOT NULL DEFAULT 0,
    pru_alqu      varchar(20)   NOT NULL DEFAULT '',
    pru_liv1      varchar(20)   NOT NULL DEFAULT '',
    pru_liv1c     varchar(20)   NOT NULL DEFAULT '',
    pru_liv1cpf   varchar(20)   NOT NULL DEFAULT '',
    pru_liv1di    integer       NOT NULL DEFAULT 0,
    pru_liv1din   varchar(20)   NOT NULL DEFAULT '',
    pru_liv2      varchar(20)   NOT NULL DEFAULT '',
    pru_liv2c     varchar(20)   NOT NULL DEFAULT '',
    pru_liv2cpf   varchar(20)   NOT NULL DEFAULT '',
    pru_liv2di    integer       NOT NULL DEFAULT 0,
    pru_liv2din   varchar(20)   NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, usr_cnpj)
);

-- A taxpayer's items of the municipality's service list; name and rate come from cadtrn12.
CREATE TABLE cadtrn041 (
    prf_cod  varchar(20) NOT NULL,
    usr_cnpj varchar(20) NOT NULL,
    leg_cod  varchar(5)  NOT NULL,
    PRIMARY KEY (prf_cod, usr_cnpj, leg_cod)
);

-- Support entities: issuers whose data the form print programs print on the forms. City, state
-- and postal code are free text here.
CREATE TABLE cadtrn04kz (
    prf_cod         varchar(20)   NOT NULL,
    usrkz_cnpj      varchar(20)   NOT NULL,
    usrkz_inscr     varchar(15)   NOT NULL DEFAULT '',
    usrkz_rsocial   varchar(60)   NOT NULL DEFAULT '',
    usrkz_nomefan   varchar(60)   NOT NULL DEFAULT '',
    cnae_cod        integer       NOT NULL DEFAULT 0,
    usrkz_grpfis    smallint      NOT NULL DEFAULT 0,
    usrkz_natjur    smallint      NOT NULL DEFAULT 0,
    usrkz_substr    char(3)       NOT NULL DEFAULT '',
    usrkz_bairro    varchar(40)   NOT NULL DEFAULT '',
    usrkz_cid       varchar(60)   NOT NULL DEFAULT '',
    usrkz_uf        varchar(2)    NOT NULL DEFAULT '',
    usrkz_cep       varchar(10)   NOT NULL DEFAULT '',
    usrkz_end       varchar(60)   NOT NULL DEFAULT '',
    usrkz_numero    varchar(5)    NOT NULL DEFAULT '',
    usrkz_compl     varchar(10)   NOT NULL DEFAULT '',
    usrkz_setor     varchar(10)   NOT NULL DEFAULT '',
    usrkz_zona      varchar(10)   NOT NULL DEFAULT '',
    usrkz_quadra    varchar(10)   NOT NULL DEFAULT '',
    usrkz_lote      varchar(10)   NOT NULL DEFAULT '',
    usrkz_distrito  varchar(30)   NOT NULL DEFAULT '',
    usrkz_fone      varchar(20)   NOT NULL DEFAULT '',
    usrkz_fax       integer       NOT NULL DEFAULT 0,
    usrkz_cel       integer       NOT NULL DEFAULT 0,
    usrkz_mail      varchar(50)   NOT NULL DEFAULT '',
    usrkz_regime    smallint      NOT NULL DEFAULT 0,
    usrkz_beneficio smallint      NOT NULL DEFAULT 0,
    usrkz_dtest     date          NOT NULL DEFAULT '0001-01-01',
    tuf_cod         varchar(4)    NOT NULL DEFAULT '',
    usrkz_qtde      numeric(10,3) NOT NULL DEFAULT 0,
    usrkz_perc      numeric(8,4)  NOT NULL DEFAULT 0,
    usrkz_obs       varchar(60)   NOT NULL DEFAULT '',
    usrkz_ativo     char(3)       NOT NULL DEFAULT '',
    usrkz_dti       date          NOT NULL DEFAULT '0001-01-01',
    usrkz_tpd       smallint      NOT NULL DEFAULT 0,
    usrkz_atvprinc  varchar(30)   NOT NULL DEFAULT '',
    usrkz_inss      varchar(15)   NOT NULL DEFAULT '',
    usrkz_ie        varchar(20)   NOT NULL DEFAULT '',
    usrkz_ss        char(3)       NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, usrkz_cnpj)
);

-- A support entity's items of the service list.
CREATE TABLE cadtrn04kz1 (
    prf_cod    varchar(20) NOT NULL,
    usrkz_cnpj varchar(20) NOT NULL,
    leg_cod    varchar(5)  NOT NULL,
    PRIMARY KEY (prf_cod, usrkz_cnpj, leg_cod)
);

-- Service takers of a municipality; every saved taxpayer is mirrored here under its own code.
CREATE TABLE cadtrn05 (
    prf_cod     varchar(20) NOT NULL,
    out_cnpj    varchar(20) NOT NULL,
    out_ativo   char(3)     NOT NULL DEFAULT '',
    out_nomefan varchar(60) NOT NULL DEFAULT '',
    out_mail    varchar(50) NOT NULL DEFAULT '',
    out_inscr   varchar(15) NOT NULL DEFAULT '',
    out_rsocial varchar(60) NOT NULL DEFAULT '',
    out_substr  char(3)     NOT NULL DEFAULT '',
    cep_cod     integer     NOT NULL DEFAULT 0,
    out_end     varchar(60) NOT NULL DEFAULT '',
    out_numero  varchar(5)  NOT NULL DEFAULT '',
    out_compl   varchar(10) NOT NULL DEFAULT '',
    out_bairro  varchar(40) NOT NULL DEFAULT '',
    out_foneddd smallint    NOT NULL DEFAULT 0,
    out_fone    integer     NOT NULL DEFAULT 0,
    out_faxddd  smallint    NOT NULL DEFAULT 0,
    out_fax     integer     NOT NULL DEFAULT 0,
    out_obs     varchar(60) NOT NULL DEFAULT '',
    out_ss      char(3)     NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, out_cnpj)
);

-- Activity codes (CNAE) of a municipality, with the simplified-regime flag.
CREATE TABLE cadtrn06 (
    prf_cod  varchar(20)  NOT NULL,
    cnae_cod integer      NOT NULL,
    cnae_nom varchar(500) NOT NULL DEFAULT '',
    cnae_ss  char(3)      NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, cnae_cod)
);
-- The activity-code search lists a municipality's codes by description.
CREATE INDEX cadtrn06_nom ON cadtrn06 (prf_cod, cnae_nom);

-- Postal codes, one list for all municipalities. cep_cep, cep_cid and cep_uf are the code, city
-- and state as text, kept as loaded (the register window writes them back unchanged).
CREATE TABLE cadtrn01 (
    cep_cod integer     NOT NULL PRIMARY KEY,
    cid_cod integer     NOT NULL DEFAULT 0,
    cep_bai varchar(40) NOT NULL DEFAULT '',
    cep_end varchar(60) NOT NULL DEFAULT '',
    cep_ddd smallint    NOT NULL DEFAULT 0,
    cep_cep varchar(9)  NOT NULL DEFAULT '',
    cep_cid varchar(60) NOT NULL DEFAULT '',
    cep_uf  char(2)     NOT NULL DEFAULT ''
);
