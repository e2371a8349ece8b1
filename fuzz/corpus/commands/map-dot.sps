MAPS  /GVAR = VAR(state) /GSET = 'United States' LAYER='Default' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /DOTMAP= VAR(units) SUM=(MEAN) LEGENDTITLE = (Default).
