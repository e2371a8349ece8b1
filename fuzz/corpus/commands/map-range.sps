MAPS  /GVAR = VAR(state) /GSET = 'United States' LAYER='Default' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /ROVMAP=VAR(income) SUM=(MEAN) DISTRIBUTION = EQCOUNT LEGENDTITLE = (Default).
