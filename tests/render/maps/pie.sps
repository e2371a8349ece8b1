MAPS  /GVAR = VAR(state) /GSET = 'Three' LAYER='Default' /SHOWLABEL = NO /TITLE = 'Sizes' MAX = 0 /PIEMAP= VAR(income) BY VAR(party) SUM=(SUM) DIAMETER = 1.5 GRADUATED = YES LEGENDTITLE = (Default).
