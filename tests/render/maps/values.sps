MAPS  /GVAR = VAR(state) /GSET = 'Three' LAYER='Default' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /IVMAP= VAR(party) SUM=(MODE) LEGENDTITLE = 'Party'.
