MAPS  /GVAR = VAR(state) /GSET = 'United States' LAYER='Default' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /PIEMAP= VAR(sales) BY VAR(party) SUM=(SUM) GRADUATED = NO LEGENDTITLE = (Default).
