-- Demo rows: the stand-alone invoice of the current month still waiting to be printed is made out
-- to a registered taxpayer, with the name and address the register gives, so that the invoice
-- window finds its taker each time it checks it.
UPDATE dectrn07 i SET
    nf_cnpj    = t.usr_cnpj,
    nf_rsocial = t.usr_rsocial,
    nf_inscr   = t.usr_inscr,
    nf_end     = t.usr_end,
    nf_numero  = t.usr_numero,
    nf_compl   = t.usr_compl,
    nf_bai     = t.usr_bairro,
    nf_cid     = left(coalesce(c.cid_nom, ''), 40),
    nf_est     = coalesce(c.cid_uf, ''),
    nf_cep     = t.cep_cod,
    nf_fone    = t.usr_fone
FROM cadtrn04 t
    LEFT JOIN cadtrn01 p ON p.cep_cod = t.cep_cod
    LEFT JOIN cadtrn10 c ON c.cid_cod = p.cid_cod
WHERE i.prf_cod = '12.345.678/0001-95' AND i.nf_ctr = 100004
  AND t.prf_cod = i.prf_cod AND t.usr_cnpj = '52.137.572/0001-10';
