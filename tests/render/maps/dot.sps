MAPS  /GVAR = VAR(state) /GSET = 'Three' LAYER='Default' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /DOTMAP= VAR(income) SUM=(SUM) VALUE1DOT = 10 LEGENDTITLE = (Default).
