MAPS  /LOOKUP = VAR(city) 'points.csv' /GSET = 'Three' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /SYMBOLMAP= VAR(units) SUM=(SUM) LEGENDTITLE = (Default).
