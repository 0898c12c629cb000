/*
 * Holds the built-in chemistry reaction table as constant text and hands it out as a read-only
 * view. A row's id is not stored: it follows from the row's position, so inserting, removing or
 * moving a row renumbers those after it. Reaction rows belong to the nearest group row above them,
 * which makes their order part of the data. Neighbouring string literals join into one row until a
 * comma ends it; a forgotten comma still compiles, merges two rows, shifts the later ids down and
 * leaves an empty row at the end. Review log lines name reactions by stem, so a changed stem no
 * longer matches lines already written.
 */
#include "resources/ReactionTable.h"

#include <array>

namespace {

// Ids 42000 to 42038 in order; details must stay within 249 bytes and hold no ";".
constexpr std::array<std::string_view, 39> kRows = {
    ":Alcohols", // 42000
    "Acid-base properties;ah_acbas;9;Alcohols are amphoteric.  Strong bases (NaH, "
    "BuLi, LDA) remove the OH proton (pKa 15.5-18) to give alkoxide RO-.  Strong acids "
    "protonate O to give alkyloxonium ROH2+ (pKa about -2).  Acidity in solution: "
    "CH3OH > primary > secondary > tertiary.;", // 42001
    "Addition of organometallic compounds to aldehydes;ah_ocaak;6;RMgX or RLi in dry "
    "ether: the nucleophilic C adds to the carbonyl C, giving an alkoxide.  Aqueous "
    "acid workup (H3O+) then gives the alcohol.  Formaldehyde -> primary, other "
    "aldehydes -> secondary alcohol.  Add water only after the addition.;", // 42002
    "Alkoxides from alcohols;ah_alkox;1;ROH + Na or K -> RO- M+ + 1/2 H2, or ROH + NaH "
    "-> RO- Na+ + H2.  Alkoxides are strong bases and good nucleophiles.  NaOH gives "
    "only an equilibrium mixture (similar pKa).  Bulky tert-butoxide is a strong base "
    "but a poor nucleophile.;", // 42003
    "Carbocation rearrangement via alkyl shifts;ah_ashft;10;Under SN1/E1 conditions a "
    "carbocation can rearrange: an alkyl group on the adjacent C moves with its bond "
    "pair to the cationic C (1,2-alkyl shift) if a more stable cation results.  E.g. "
    "3,3-dimethyl-2-butanol + HBr -> 2-bromo-2,3-dimethylbutane.;", // 42004
    "Carbocation rearrangement via hydrogen shifts;ah_hshft;10;An H on the C next to a "
    "carbocation moves with its bond pair to the cationic C (1,2-hydride shift) if a "
    "more stable cation results, e.g. secondary -> tertiary.  E.g. 3-methyl-2-butanol "
    "+ HBr gives mainly 2-bromo-2-methylbutane.;", // 42005
    "Catalytic hydrogenation of aldehydes and ketones;ah_cthyd;1;H2 over a metal "
    "catalyst (Pt, Ru or Raney Ni) adds across C=O: aldehyde -> primary alcohol, "
    "ketone -> secondary alcohol.  C=C is usually hydrogenated more easily, so an "
    "alkene in the molecule is reduced too.  NaBH4 spares C=C.;", // 42006
    "Dehydration with strong non-nucleophilic acid;ah_dehyd;12;Conc. H2SO4 or H3PO4, "
    "heat.  OH is protonated, H2O leaves to give a carbocation, then a base removes a "
    "beta H -> alkene (E1).  Ease: tertiary > secondary > primary (primary via E2).  "
    "Mainly the more substituted alkene.  Rearrangements possible.;", // 42007
    "Fischer-Tropsch reaction;ah_ftpch;1;CO + H2 (synthesis gas) over Fe or Co "
    "catalysts, about 200-350 °C, under pressure: nCO + (2n+1)H2 -> CnH2n+2 + nH2O.  "
    "Gives a broad mixture of mainly straight-chain alkanes and alkenes, plus some "
    "alcohols.  Not selective.;", // 42008
    "Hydride reduction of carbonyl compounds via lithium aluminum "
    "hydride;ah_lialh;9;LiAlH4 in dry ether or THF delivers H- to the carbonyl C, "
    "giving an aluminum alkoxide.  A separate aqueous workup protonates it: aldehyde "
    "-> primary, ketone -> secondary alcohol.  LiAlH4 reacts violently with water and "
    "alcohols.;", // 42009
    "Hydride reduction of carbonyl compounds via sodium borohydride;ah_nabh4;4;B "
    "moderates hydride activity (as opposed to LiAlH4).  No HOH workup "
    "necessary", // 42010: no final ";"
    "Hydrogen halide substitution;ah_halid;15;ROH + HX.  Protonation of O turns OH "
    "into the good leaving group H2O.  Primary: SN2 by X-.  Secondary, tertiary: SN1 "
    "via a carbocation, so rearrangements can occur.  Reactivity: HI > HBr > HCl "
    "(primary ROH needs ZnCl2 with HCl).;", // 42011
    "Industrial preparation via synthesis gas;ah_sngas;2;Methanol: CO + 2 H2 -> CH3OH "
    "over a Cu-ZnO catalyst (with Al2O3 or Cr2O3), about 250 °C and 50-100 atm.  "
    "Synthesis gas (CO + H2) is made by steam reforming of methane or by coal "
    "gasification.;", // 42012
    "Nucleophilic displacement of leaving groups by hydroxide ion;ah_nucds;12;HO- "
    "(NaOH or KOH in water) displaces halide or sulfonate from a methyl or primary "
    "carbon by SN2, with inversion, giving ROH.  With secondary and tertiary "
    "substrates E2 competes, dominating for tertiary, so tertiary alcohols are not "
    "made this way.;", // 42013
    "Oxidation of a secondary alcohol with aqueous Cr(VI);ah_2ndox;8;Na2Cr2O7 or CrO3 "
    "in aqueous H2SO4.  ROH forms a chromate ester, then water removes the H on the "
    "carbinol C as Cr leaves (Cr(VI) -> Cr(IV)) -> ketone, not oxidized further.  "
    "Primary ROH goes on to the acid via the hydrate.  Tertiary: no reaction.;", // 42014
    "PCC oxidation;ah_pccox;8;Pyridinium chlorochromate (PCC) in dry CH2Cl2.  ROH "
    "forms a chromate ester, and loss of the carbinol H gives C=O.  Primary alcohol -> "
    "aldehyde, secondary -> ketone.  No water, so no aldehyde hydrate forms and "
    "oxidation stops at the aldehyde.;", // 42015
    "Primary alcohol concerted alkyl and hydrogen shifts;ah_priah;10;Primary ROH2+ "
    "does not ionize to a primary cation.  Loss of H2O is concerted with a 1,2-alkyl "
    "or hydride shift from the adjacent C, giving a more stable cation, then SN1 or "
    "E1.  E.g. 2,2-dimethyl-1-propanol + HBr -> 2-bromo-2-methylbutane.;", // 42016
    "Substitution using PBr3;ah_pbr3;6;3 ROH + PBr3 -> 3 RBr + H3PO3, for primary and "
    "secondary alcohols.  O attacks P, making the good leaving group OPBr2, then Br- "
    "displaces it by SN2 with inversion.  No carbocation forms, so no rearrangement.  "
    "Not for tertiary alcohols.;", // 42017
    "Substitution using P, I2;ah_pi2;6;Red P and I2 form PI3 in situ (2 P + 3 I2 -> 2 "
    "PI3), which turns ROH into RI as PBr3 does: O attacks P, then I- displaces the "
    "O-P group by SN2 with inversion.  Used for primary and secondary alcohols, "
    "without rearrangement.;", // 42018
    "Substitution using SOCl2;ah_socl2;8;ROH + SOCl2 -> RCl + SO2 + HCl.  O attacks S, "
    "giving an alkyl chlorosulfite ROS(O)Cl.  With pyridine (traps HCl), Cl- displaces "
    "it by SN2 with inversion.  Best for primary and secondary alcohols.  Loss of "
    "gaseous SO2 drives the reaction.;", // 42019
    ":Alkanes",                          // 42020
    "Free radical halogenation;an_frhal;5;X radicals are more reactive than X ions.  "
    "Chain termination (2 radicals coming together) stops the reaction.  Reactivity:  "
    "F > Cl > Br > I;", // 42021
    ":Ethers",          // 42022
    "Acid-catalyzed oxacyclopropane ring opening;et_oxacd;8;Acid (H3O+, HX) protonates "
    "the ring O.  The nucleophile (H2O, ROH, X-) then attacks mainly the more "
    "substituted ring C, which carries more positive charge, from the back side "
    "(inversion there).  H3O+ gives a 1,2-diol, anti addition.;", // 42023
    "Base-catalyzed oxacyclopropane ring opening;et_oxbas;6;A strong nucleophile (HO-, "
    "RO-, RS-, CN-) opens the strained ring by SN2 at the less hindered ring C, with "
    "inversion there.  The alkoxide formed is protonated by solvent or workup -> "
    "beta-substituted alcohol.  Acid opens at the more substituted C.;", // 42024
    "Cleavage in strong acid;et_clacd;10;Hot conc. HBr or HI (HCl is poor).  O is "
    "protonated, then X- attacks: SN2 at methyl or primary C, SN1 for tertiary groups. "
    " Products RX + R'OH, and excess HX also turns the alcohol into RX.  Aryl ethers "
    "give a phenol, not an aryl halide.;", // 42025
    "Hydride reduction of oxacyclopropane;et_hdrox;6;LiAlH4 in dry ether, then aqueous "
    "workup.  H- attacks the less hindered ring C by SN2 (inversion there), opening "
    "the ring to an alkoxide -> alcohol with OH on the more substituted C.  Ordinary "
    "ethers don't react: ring strain is the driving force.;", // 42026
    "Organometallic compounds & oxacyclopropane;et_orgox;6;RMgX or RLi in dry ether "
    "attacks the less hindered ring C by SN2, opening the ring to an alkoxide.  "
    "Aqueous workup (H3O+) gives the alcohol: RMgX + oxacyclopropane -> RCH2CH2OH, a "
    "chain extension by 2 C.  Keep water out until the workup.;", // 42027
    "Symmetrical ether synthesis;et_alcmn;10;Primary ROH heated with conc. H2SO4 "
    "(about 130-140 °C): one ROH is protonated, a second ROH displaces H2O by SN2, then "
    "loses H+ -> ROR.  Higher temperature (above 170 °C) favors the alkene.  Two "
    "different alcohols would give a mixture.;", // 42028
    "Williamson synthesis;et_willm;11;Alkoxide (from ROH + NaH) + methyl or primary "
    "haloalkane or sulfonate -> ether by SN2.  Secondary and tertiary halides give "
    "mainly E2 with the strongly basic alkoxide.  So make tert-butyl methyl ether from "
    "tert-butoxide + CH3I.;", // 42029
    ":Haloalkanes",           // 42030
    "Bimolecular elimination (E2);ha_e2;4;A strong base (HO-, RO-) removes a beta H as "
    "the halide leaves, in one concerted step.  Rate = k[RX][base].  H and X must be "
    "anti-periplanar.  Usually the more substituted alkene forms, but bulky bases "
    "(tert-butoxide) favor the less substituted.;", // 42031
    "Bimolecular substitution (Sn2);ha_sn2;4;The nucleophile attacks the C bearing the "
    "leaving group from the back side, in one concerted step.  Rate = k[Nu][RX].  "
    "Configuration is inverted.  Rate: methyl > primary > secondary, tertiary does not "
    "react.  Favored by polar aprotic solvents.;", // 42032
    "Haloalkane & lithium aluminum hydride;ha_halah;4;LiAlH4 in dry ether delivers H- "
    "to the C bearing the halogen by SN2, replacing X with H: RX -> RH.  Works for "
    "methyl, primary and secondary halides (tertiary ones eliminate).  LiAlD4 "
    "introduces D with inversion, useful for labeling.;", // 42033
    "Hydrolysis of organometallics;ha_orghy;4;RMgX and RLi are very strong bases (RH "
    "has pKa about 50).  Water, alcohols or any O-H, N-H or S-H protonate the carbon "
    "bonded to the metal at once: RMgX + H2O -> RH + Mg(OH)X.  D2O gives RD, a way to "
    "label with deuterium.;", // 42034
    "Preparation of alkyllithium & Grignard reagents;ha_alkgr;2;RX + Mg in dry diethyl "
    "ether or THF -> RMgX.  RX + 2 Li in dry ether or hexane -> RLi + LiX.  The C "
    "bonded to the metal becomes strongly basic and nucleophilic (polarity reversed).  "
    "Traces of water or alcohol destroy the reagent, giving RH.;", // 42035
    "Unimolecular elimination (E1);ha_e1;6;Tertiary or secondary RX ionizes in a polar "
    "protic solvent to a carbocation (slow step, rate = k[RX]), then a weak base "
    "(often the solvent) removes a beta H -> alkene.  Competes with SN1, favored by "
    "heat.  Mainly the more substituted alkene.;", // 42036
    "Unimolecular substitution (Sn1);ha_sn1;6;Tertiary (or secondary) RX ionizes in a "
    "polar protic solvent to a planar carbocation (slow step, rate = k[RX]).  The "
    "nucleophile, often the solvent, attacks either face, so a stereocenter is largely "
    "racemized.  E1 and rearrangements compete.;", // 42037
    "end;end;0;end;",                              // 42038
};

} // namespace

// The array converts to a span without copying. The array and its literals have static storage, so
// the view stays valid for the whole run, and as they are constants it can be called even while
// other globals are being initialized. An id becomes an index by subtracting kFirstReactionRowId:
// 42020 gives 20, the row ":Alkanes", and 42038 gives 38, the end row. The span does not check an
// index, so callers must keep it within 0 to 38. Its size is not the number of reactions: 39 rows
// less 4 group rows and the end row leave 34.
ReactionTable BuiltInReactionTable() {
    return kRows;
}
