-- Tables of the wider tax administration that this program never writes and reads only to refuse
-- the deletion of a taxpayer (or of a postal code) that they still refer to. Only their reference
-- columns are known, so only those are created; rows come from the rest of the administration.
-- They have no key of their own here: a taxpayer may have any number of rows in each. The
-- comments give the captions under which the deletion refusals name them.

CREATE TABLE webnfe     (prf_cod varchar(20) NOT NULL, usr_cnpj varchar(20) NOT NULL);  -- "WEB - Nota Fiscal Eletrônica"
CREATE TABLE frmtrn06   (prf_cod varchar(20) NOT NULL, usr_cnpj varchar(20) NOT NULL);  -- "Formulários/Carne"
CREATE TABLE frmtrn05   (prf_cod varchar(20) NOT NULL, usr_cnpj varchar(20) NOT NULL);  -- "Formulários/Cadastro NF Conjugada"
CREATE TABLE frmtrn03a  (prf_cod varchar(20) NOT NULL, usr_cnpj varchar(20) NOT NULL);  -- "Formulários/Solicitação Contribuinte"
CREATE TABLE dvatrn01   (prf_cod varchar(20) NOT NULL, usr_cnpj varchar(20) NOT NULL);  -- "D.Ativa/Documentos"
CREATE TABLE dectrn15   (prf_cod varchar(20) NOT NULL, usr_cnpj varchar(20) NOT NULL);  -- "Declaração/Comprovante de Entrega de Documentos p/Contribuinte"
CREATE TABLE dectrn06   (prf_cod varchar(20) NOT NULL, usr_cnpj varchar(20) NOT NULL);  -- "Declarações/CND"
CREATE TABLE dectrn01ss (prf_cod varchar(20) NOT NULL, usr_cnpj varchar(20) NOT NULL);  -- "decTrn01ss"
CREATE TABLE cadtrn111  (prf_cod varchar(20) NOT NULL, usr_cnpj varchar(20) NOT NULL);  -- "Cadastros/Contadores - Clientes"
CREATE TABLE cadtrn07   (prf_cod varchar(20) NOT NULL, usr_cnpj varchar(20) NOT NULL);  -- "Cadastros/Notificações"

-- "Cadastros/DECA", which refers to postal codes.
CREATE TABLE cadtrn15   (prf_cod varchar(20) NOT NULL, cep_cod integer NOT NULL);
