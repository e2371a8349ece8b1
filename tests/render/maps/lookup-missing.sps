MAPS  /LOOKUP = VAR(city) 'nosuch.csv' /GSET = 'Three' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /SYMBOLMAP= VAR(units) SUM=(SUM) LEGENDTITLE = (Default).
