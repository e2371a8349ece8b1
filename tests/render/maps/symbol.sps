MAPS  /GVAR = VAR(state) /GSET = 'Three' LAYER='Default' /SHOWLABEL = YES /TITLE = (Default) MAX = 100 /SYMBOLMAP= VAR(income) SUM=(SUM) LEGENDTITLE = 'Income'.
