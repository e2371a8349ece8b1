MAPS  /GVAR = VAR(state) /GSET = 'Three' LAYER='Default' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /BARMAP= VAR(income) VAR(units) SUM=(MEAN) HEIGHT=0.5 INDSCALE=YES LEGENDTITLE = (Default).
