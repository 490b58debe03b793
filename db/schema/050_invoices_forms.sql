-- Stand-alone invoices and the invoice forms: the municipality's stock of pre-numbered forms,
-- the forms released to taxpayers and the conjugated-invoice forms.

-- Stand-alone invoices, one per reserved form (nf_ctr = the form's number, nf_num = its invoice
-- number). Money is numeric(12,2), rates numeric(5,1) percent.
CREATE TABLE dectrn07 (
    prf_cod    varchar(20)   NOT NULL,
    usr_cnpj   varchar(20)   NOT NULL,
    cpt_ano    smallint      NOT NULL,
    cpt_mes    smallint      NOT NULL,
    nf_ctr     integer       NOT NULL,
    nf_dat     date          NOT NULL DEFAULT '0001-01-01',
    nf_imp     char(3)       NOT NULL DEFAULT '',
    nf_impret  char(3)       NOT NULL DEFAULT '',
    nf_issret  numeric(12,2) NOT NULL DEFAULT 0,
    nf_val     numeric(12,2) NOT NULL DEFAULT 0,
    nf_valtrib numeric(12,2) NOT NULL DEFAULT 0,
    nf_iss     numeric(12,2) NOT NULL DEFAULT 0,
    nf_canc    char(3)       NOT NULL DEFAULT '',
    nf_val1    numeric(12,2) NOT NULL DEFAULT 0,
    nf_val2    numeric(12,2) NOT NULL DEFAULT 0,
    nf_val3    numeric(12,2) NOT NULL DEFAULT 0,
    nf_ativ1   varchar(60)   NOT NULL DEFAULT '',
    nf_ativ2   varchar(60)   NOT NULL DEFAULT '',
    nf_ativ3   varchar(60)   NOT NULL DEFAULT '',
    nf_desc1   varchar(180)  NOT NULL DEFAULT '',
    nf_desc2   varchar(180)  NOT NULL DEFAULT '',
    nf_desc3   varchar(180)  NOT NULL DEFAULT '',
    nf_aliq1   numeric(5,1)  NOT NULL DEFAULT 0,
    nf_aliq2   numeric(5,1)  NOT NULL DEFAULT 0,
    nf_aliq3   numeric(5,1)  NOT NULL DEFAULT 0,
    nf_num     integer       NOT NULL DEFAULT 0,
    tdf_cod    smallint      NOT NULL DEFAULT 0,
    nf_dia     smallint      NOT NULL DEFAULT 0,
    nf_cnpj    varchar(20)   NOT NULL DEFAULT '',
    nf_ie      varchar(20)   NOT NULL DEFAULT '',
    nf_rsocial varchar(60)   NOT NULL DEFAULT '',
    nf_end     varchar(60)   NOT NULL DEFAULT '',
    nf_numero  varchar(6)    NOT NULL DEFAULT '',
    nf_compl   varchar(10)   NOT NULL DEFAULT '',
    nf_bai     varchar(40)   NOT NULL DEFAULT '',
    nf_cid     varchar(40)   NOT NULL DEFAULT '',
    nf_est     char(2)       NOT NULL DEFAULT '',
    nf_cep     integer       NOT NULL DEFAULT 0,
    nf_fone    integer       NOT NULL DEFAULT 0,
    nf_inscr   varchar(15)   NOT NULL DEFAULT '',
    nf_fat1n   varchar(10)   NOT NULL DEFAULT '',
    nf_fat1d   date          NOT NULL DEFAULT '0001-01-01',
    nf_fat1v   numeric(12,2) NOT NULL DEFAULT 0,
    nf_fat2n   varchar(10)   NOT NULL DEFAULT '',
    nf_fat2d   date          NOT NULL DEFAULT '0001-01-01',
    nf_fat2v   numeric(12,2) NOT NULL DEFAULT 0,
    nf_item1   varchar(5)    NOT NULL DEFAULT '',
    nf_item2   varchar(5)    NOT NULL DEFAULT '',
    nf_item3   varchar(5)    NOT NULL DEFAULT '',
    nf_qtd1    smallint      NOT NULL DEFAULT 0,
    nf_qtd2    smallint      NOT NULL DEFAULT 0,
    nf_qtd3    smallint      NOT NULL DEFAULT 0,
    nf_vun1    numeric(12,2) NOT NULL DEFAULT 0,
    nf_vun2    numeric(12,2) NOT NULL DEFAULT 0,
    nf_vun3    numeric(12,2) NOT NULL DEFAULT 0,
    nf_cid1    integer       NOT NULL DEFAULT 0,
    nf_cid2    integer       NOT NULL DEFAULT 0,
    nf_cid3    integer       NOT NULL DEFAULT 0,
    nf_cidn1   varchar(60)   NOT NULL DEFAULT '',
    nf_cidn2   varchar(60)   NOT NULL DEFAULT '',
    nf_cidn3   varchar(60)   NOT NULL DEFAULT '',
    nf_locr1   char(3)       NOT NULL DEFAULT '',
    nf_locr2   char(3)       NOT NULL DEFAULT '',
    nf_locr3   char(3)       NOT NULL DEFAULT '',
    nf_benef   numeric(12,2) NOT NULL DEFAULT 0,
    nf_ded     numeric(12,2) NOT NULL DEFAULT 0,
    nf_inss    numeric(12,2) NOT NULL DEFAULT 0,
    nf_irrf    numeric(12,2) NOT NULL DEFAULT 0,
    nf_csll    numeric(12,2) NOT NULL DEFAULT 0,
    PRIMARY KEY (prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr)
);
-- The main menu's invoice entry looks for the municipality's first invoice not yet printed, in key
-- order, each time it is chosen; the printed ones, nearly all of them, stay out of this index.
CREATE INDEX dectrn07_unprinted ON dectrn07 (prf_cod, usr_cnpj, cpt_ano, cpt_mes, nf_ctr)
    WHERE nf_imp = 'NAO' OR char_length(trim(trailing ' ' from nf_imp)) = 0;

-- The municipality's stock of pre-numbered stand-alone invoice forms, loaded from outside; a
-- reservation takes the lowest number that is neither used nor cancelled.
CREATE TABLE frmtrn01 (
    prf_cod    varchar(20) NOT NULL,
    cfc_num    integer     NOT NULL,
    tdf_cod    smallint    NOT NULL DEFAULT 0,
    cfc_utiliz char(3)     NOT NULL DEFAULT '',
    cfc_canc   char(3)     NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, cfc_num)
);

-- Forms released to a taxpayer: control number, invoice number, issuing deadline, printed and
-- handed-over flags, the competence in which the form was declared (0 while undeclared) and the
-- support entity printed on the form (blank when none).
CREATE TABLE frmtrn02 (
    prf_cod      varchar(20) NOT NULL,
    usr_cnpj     varchar(20) NOT NULL,
    cfc_ctr      integer     NOT NULL,
    tdf_cod      smallint    NOT NULL DEFAULT 0,
    cfc_nf       integer     NOT NULL DEFAULT 0,
    cfc_dtl      date        NOT NULL DEFAULT '0001-01-01',
    cfc_imp      char(3)     NOT NULL DEFAULT '',
    cfc_entregue char(3)     NOT NULL DEFAULT '',
    cfc_ano      smallint    NOT NULL DEFAULT 0,
    cfc_mes      smallint    NOT NULL DEFAULT 0,
    usrkz_cnpj   varchar(20) NOT NULL DEFAULT '',
    PRIMARY KEY (prf_cod, usr_cnpj, cfc_ctr)
);
-- The form printing lists and prints a municipality's forms not yet printed by control number,
-- whatever their taxpayer; the deadline note and the marking find forms by control number.
CREATE INDEX frmtrn02_unprinted ON frmtrn02 (prf_cod, cfc_ctr) WHERE cfc_imp = 'NAO';
CREATE INDEX frmtrn02_ctr ON frmtrn02 (prf_cod, cfc_ctr);

-- Conjugated-invoice forms released to a taxpayer.
CREATE TABLE frmtrn04 (
    prf_cod   varchar(20) NOT NULL,
    usr_cnpj  varchar(20) NOT NULL,
    cfc1_ctr  integer     NOT NULL,
    cfc1_canc char(3)     NOT NULL DEFAULT '',
    tdf_cod   smallint    NOT NULL DEFAULT 0,
    cfc1_nf   integer     NOT NULL DEFAULT 0,
    cfc1_ano  smallint    NOT NULL DEFAULT 0,
    cfc1_mes  smallint    NOT NULL DEFAULT 0,
    cfc1_imp  char(3)     NOT NULL DEFAULT '',
    cfc1_dtl  date        NOT NULL DEFAULT '0001-01-01',
    PRIMARY KEY (prf_cod, usr_cnpj, cfc1_ctr)
);
