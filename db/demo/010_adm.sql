-- Demo rows of the administration tables: one municipality (print model 1), its users, its
-- competence months around the current month and the required program version.
--
-- Demo logins (user code / password): 1 / quorvia, 2 / Fiscal2014, 3 / plantao.
-- The municipality's activation password is "valeverde".
-- Users' passwords are stored encoded, as the login encodes what is typed.

INSERT INTO admtrn00 (reg_num, reg_versao) VALUES
    (1, '2.7.3'),
    (2, '2.8.5');

INSERT INTO admtrn01 (prf_cod, prf_nom, prf_snh, prf_nfmodelo, prf_cep, prf_cidcod, prf_convenio,
                      prf_idbarra, prf_ddv, prf_guia, prf_txe, prf_cpent, prf_decreto)
VALUES ('12.345.678/0001-95', 'PREFEITURA MUNICIPAL DE VALE VERDE', 'valeverde', 1, 89990000, 4205,
        '0123', 4205001, 10, 0, 2.50, 0,
        'AUTORIZACAO DE IMPRESSAO CONFORME DECRETO MUNICIPAL No 1.234/2010');

INSERT INTO webusr (usrw_cod, usrw_snh, usrw_prf, usrw_nom) VALUES
    (1, 'YfGP09+',    '12.345.678/0001-95', 'Administrador do Sistema'),
    (2, '$9DM+%@WJ#', '12.345.678/0001-95', 'Maria Aparecida dos Santos'),
    (3, 'S%+:u+G',    '12.345.678/0001-95', 'Jose Carlos Pereira');

-- Twelve closed months before the last three, which are open (the current month among them).
INSERT INTO dectrn05 (prf_cod, cpt_ano, cpt_mes, cpt_fech)
SELECT '12.345.678/0001-95', extract(year FROM m)::smallint, extract(month FROM m)::smallint,
       CASE WHEN m < date_trunc('month', current_date) - interval '2 months' THEN 'SIM' ELSE 'NAO' END
FROM generate_series(date_trunc('month', current_date) - interval '14 months',
                     date_trunc('month', current_date), interval '1 month') AS m;

