ah_acbas:RxnName=Acids and bases among alcohols
ah_acbas:GroupName=Alcohols
ah_alkox:Details=RO- from ROH and Na: a strong base.
an_frhal:GroupName=Alkanes, radicals
ha_sn2:RxnName=Bimolecular substitution (SN2)
ha_sn2:Details=Backside attack; inversion = Walden
et_willm : RxnName = Williamson ether synthesis
