[MSS]
Audio_def=0
Audio_1=0x0407
Audio_2=Director
Audio_3=0xZZ
