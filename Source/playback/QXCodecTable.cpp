// The built-in codec table: display names of compressed formats, keyed by the
// four-character code of a video subtype or the four lower-case hexadecimal
// digits of an audio wave-format tag. Within a section the first row with a
// key wins.

#include "QXGraphLog.h"

namespace qx {

// Returns the table as one XML text held in static storage, so the view stays valid for the whole
// run and nobody frees it. The text opens right after the literal's bracket because an XML
// declaration must be the first thing in a document. The xml delimiter is needed: names such as
// "Autodesk Animator (4)" contain a bracket followed by a quote, which would end a plain raw
// string. An ampersand in a name is written as an entity. Keys keep their case and spaces: "mJPG"
// and "MJPG" have different names, and "DIB " needs its trailing space to fill four characters.
std::string_view CodecTableDocument() {
  static constexpr char kDocument[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Quavix3.CodecBase>
  <video>
    <filter fourcc="_BIT" name="Bit Field Bitmap"/>
    <filter fourcc="_JPG" name="JPEG Compressed Bitmap"/>
    <filter fourcc="_PNG" name="PNG Compressed Bitmap"/>
    <filter fourcc="_RAW" name="Raw Bitmap"/>
    <filter fourcc="_RGB" name="RGB Raw Bitmap"/>
    <filter fourcc="_RL4" name="RLE 4-bit Bitmap"/>
    <filter fourcc="_RL8" name="RLE 8-bit Bitmap"/>
    <filter fourcc="3IV0" name="3ivx MPEG-4"/>
    <filter fourcc="3IV1" name="3ivx Delta 1"/>
    <filter fourcc="3IV2" name="3ivx Delta 2"/>
    <filter fourcc="3IVD" name="3ivx DivX 3 Hack"/>
    <filter fourcc="3IVX" name="3ivx MPEG-4"/>
    <filter fourcc="AAS4" name="Autodesk Animator (4)"/>
    <filter fourcc="AASC" name="Autodesk Animator"/>
    <filter fourcc="ABYR" name="Kensington Bayer"/>
    <filter fourcc="ADV1" name="Loronix WaveCodec"/>
    <filter fourcc="ADVJ" name="Avid M-JPEG"/>
    <filter fourcc="AEMI" name="Array VideoONE MPEG-1"/>
    <filter fourcc="AFLC" name="Autodesk FLC"/>
    <filter fourcc="AFLI" name="Autodesk FLI"/>
    <filter fourcc="AMPG" name="Array VideoONE MPEG"/>
    <filter fourcc="ANIM" name="Intel RDX"/>
    <filter fourcc="AP41" name="AngelPotion MP43"/>
    <filter fourcc="ASV1" name="Asus Video 1"/>
    <filter fourcc="ASV2" name="Asus Video 2"/>
    <filter fourcc="ASVX" name="Asus Video 2.0"/>
    <filter fourcc="AUR2" name="AuraVision YUV 4:2:2"/>
    <filter fourcc="AURA" name="AuraVision YUV 4:1:1"/>
    <filter fourcc="AVDJ" name="Avid M-JPEG"/>
    <filter fourcc="AVI1" name="MainConcept M-JPEG"/>
    <filter fourcc="AVI2" name="MainConcept M-JPEG"/>
    <filter fourcc="AVRN" name="Avid M-JPEG"/>
    <filter fourcc="AYUV" name="Packed YUV 4:4:4 with Alpha"/>
    <filter fourcc="AZPR" name="QuickTime Apple Video"/>
    <filter fourcc="BINK" name="Bink Video"/>
    <filter fourcc="BITM" name="H.261"/>
    <filter fourcc="BLZ0" name="Blizzard MPEG-4"/>
    <filter fourcc="BT20" name="Brooktree Prosumer Video"/>
    <filter fourcc="BTCV" name="Brooktree Composite Video"/>
    <filter fourcc="BTVC" name="BTV Video"/>
    <filter fourcc="BW10" name="Broadway MPEG"/>
    <filter fourcc="CC12" name="Intel YUV 4:1:1"/>
    <filter fourcc="CDVC" name="Canopus DV"/>
    <filter fourcc="CFCC" name="Digital Processing Systems Perception"/>
    <filter fourcc="CGDI" name="Camcorder Video"/>
    <filter fourcc="CHAM" name="Winnov Caviara Champagne"/>
    <filter fourcc="CJPG" name="Creative Video Blaster M-JPEG"/>
    <filter fourcc="CLJR" name="Cirrus Logic YUV 4 Pixels"/>
    <filter fourcc="CMYK" name="Common Data Format in Printing"/>
    <filter fourcc="COL0" name="Hacked DivX 3"/>
    <filter fourcc="COL1" name="Hacked DivX 3"/>
    <filter fourcc="CPLA" name="Weitek YUV 4:2:0 Planar"/>
    <filter fourcc="CRAM" name="Microsoft Video 1"/>
    <filter fourcc="CVID" name="Cinepak Radius"/>
    <filter fourcc="CWLT" name="Microsoft Colour WLT DIB"/>
    <filter fourcc="CYUV" name="Creative Labs YUV"/>
    <filter fourcc="CYUY" name="ATI YUV"/>
    <filter fourcc="D261" name="DEC H.261"/>
    <filter fourcc="D263" name="DEC H.263"/>
    <filter fourcc="DCAP" name="Pinnacle DV25"/>
    <filter fourcc="DIB " name="Full Frames (Uncompressed)"/>
    <filter fourcc="DIV1" name="FFmpeg DivX"/>
    <filter fourcc="DIV2" name="Microsoft MPEG-4 Version 2"/>
    <filter fourcc="DIV3" name="DivX 3.11 Low Motion"/>
    <filter fourcc="DIV4" name="DivX 3.11 Fast Motion"/>
    <filter fourcc="DIV5" name="DivX 5"/>
    <filter fourcc="DIV6" name="DivX 3.11 Fast Motion"/>
    <filter fourcc="DIVX" name="DivX 4.x"/>
    <filter fourcc="DMB1" name="Matrox Rainbow Runner M-JPEG"/>
    <filter fourcc="DMB2" name="Paradigm M-JPEG"/>
    <filter fourcc="DP02" name="DynaPel MPEG-4"/>
    <filter fourcc="DPS0" name="DPS Reality M-JPEG"/>
    <filter fourcc="DPSC" name="DPS PAR M-JPEG"/>
    <filter fourcc="DRWX" name="Pinnacle DV"/>
    <filter fourcc="DSDV" name="Sony DV"/>
    <filter fourcc="DUCK" name="Duck TrueMotion 1"/>
    <filter fourcc="DV25" name="Matrox DVCPRO"/>
    <filter fourcc="DV50" name="Matrox DVCPRO50"/>
    <filter fourcc="DVCP" name="Sony DV"/>
    <filter fourcc="DVCS" name="Sony DV"/>
    <filter fourcc="DVE2" name="Insoft DVE-2 Videoconferencing"/>
    <filter fourcc="DVHD" name="DV High Definition"/>
    <filter fourcc="DVMA" name="Darim Vision DVMPEG"/>
    <filter fourcc="DVSD" name="Sony DV"/>
    <filter fourcc="DVSL" name="DV Low Definition"/>
    <filter fourcc="DVX1" name="Lucent DVX1000SP"/>
    <filter fourcc="DVX2" name="Lucent DVX2000S"/>
    <filter fourcc="DVX3" name="Lucent DVX3000S"/>
    <filter fourcc="DX50" name="DivX 5.x"/>
    <filter fourcc="EKQ0" name="Elsa Quick"/>
    <filter fourcc="ELK0" name="Elsa Quick"/>
    <filter fourcc="EM2V" name="Etymonix MPEG-2"/>
    <filter fourcc="ESCP" name="Eidos Escape"/>
    <filter fourcc="ETV1" name="eTreppid Video 1"/>
    <filter fourcc="ETV2" name="eTreppid Video 2"/>
    <filter fourcc="ETVC" name="eTreppid Video C"/>
    <filter fourcc="FLIC" name="Autodesk FLI/FLC"/>
    <filter fourcc="FLJP" name="D-Vision Field Encoded M-JPEG"/>
    <filter fourcc="FRWA" name="SoftLab-NSK Forward M-JPEG with Alpha"/>
    <filter fourcc="FRWD" name="SoftLab-NSK Forward M-JPEG"/>
    <filter fourcc="FRWT" name="SoftLab-NSK Forward M-JPEG"/>
    <filter fourcc="FRWU" name="SoftLab-NSK Forward Uncompressed"/>
    <filter fourcc="FVF1" name="Iterated Systems Fractal Video Frame"/>
    <filter fourcc="GEPJ" name="White Pine M-JPEG"/>
    <filter fourcc="GLZW" name="Motion LZW"/>
    <filter fourcc="GPEG" name="Motion JPEG"/>
    <filter fourcc="GPJM" name="Pinnacle ReelTime M-JPEG"/>
    <filter fourcc="GWLT" name="Microsoft Greyscale WLT DIB"/>
    <filter fourcc="H260" name="Intel ITU H.260"/>
    <filter fourcc="H261" name="Intel ITU H.261"/>
    <filter fourcc="H262" name="Intel ITU H.262"/>
    <filter fourcc="H263" name="Intel ITU H.263"/>
    <filter fourcc="H264" name="Intel ITU H.264"/>
    <filter fourcc="H265" name="Intel ITU H.265"/>
    <filter fourcc="H266" name="Intel ITU H.266"/>
    <filter fourcc="H267" name="Intel ITU H.267"/>
    <filter fourcc="H268" name="Intel ITU H.268"/>
    <filter fourcc="H269" name="Intel ITU H.269"/>
    <filter fourcc="HFYU" name="Huffyuv Lossless"/>
    <filter fourcc="HMCR" name="Rendition Motion Compensation"/>
    <filter fourcc="HMRR" name="Rendition Motion Compensation"/>
    <filter fourcc="I263" name="Intel ITU H.263"/>
    <filter fourcc="i263" name="Intel ITU H.263"/>
    <filter fourcc="I420" name="RAW I420"/>
    <filter fourcc="IAVS" name="Intel Indeo Audio Video"/>
    <filter fourcc="ICLB" name="InSoft CellB Videoconferencing"/>
    <filter fourcc="IF09" name="Intel Indeo YVU9 Planar"/>
    <filter fourcc="IJPG" name="Intergraph JPEG"/>
    <filter fourcc="ILVC" name="Intel Layered Video"/>
    <filter fourcc="ILVR" name="Intel ITU H.263+"/>
    <filter fourcc="IPDV" name="I-O Data Giga AVI DV"/>
    <filter fourcc="IR21" name="Intel Indeo 2.1"/>
    <filter fourcc="IRAW" name="Intel YUV Uncompressed"/>
    <filter fourcc="IUYV" name="Interlaced UYVY"/>
    <filter fourcc="IV30" name="Intel Indeo Video 3.0"/>
    <filter fourcc="IV31" name="Intel Indeo Video 3.1"/>
    <filter fourcc="IV32" name="Intel Indeo Video 3.2"/>
    <filter fourcc="IV33" name="Intel Indeo Video 3.3"/>
    <filter fourcc="IV34" name="Intel Indeo Video 3.4"/>
    <filter fourcc="IV35" name="Intel Indeo Video 3.5"/>
    <filter fourcc="IV36" name="Intel Indeo Video 3.6"/>
    <filter fourcc="IV37" name="Intel Indeo Video 3.7"/>
    <filter fourcc="IV38" name="Intel Indeo Video 3.8"/>
    <filter fourcc="IV39" name="Intel Indeo Video 3.9"/>
    <filter fourcc="IV40" name="Intel Indeo Video 4.0"/>
    <filter fourcc="IV41" name="Intel Indeo Video 4.1"/>
    <filter fourcc="IV42" name="Intel Indeo Video 4.2"/>
    <filter fourcc="IV43" name="Intel Indeo Video 4.3"/>
    <filter fourcc="IV44" name="Intel Indeo Video 4.4"/>
    <filter fourcc="IV45" name="Intel Indeo Video 4.5"/>
    <filter fourcc="IV46" name="Intel Indeo Video 4.6"/>
    <filter fourcc="IV47" name="Intel Indeo Video 4.7"/>
    <filter fourcc="IV48" name="Intel Indeo Video 4.8"/>
    <filter fourcc="IV49" name="Intel Indeo Video 4.9"/>
    <filter fourcc="IV50" name="Intel Indeo Video 5.0"/>
    <filter fourcc="IY41" name="Interlaced Y41P"/>
    <filter fourcc="IYUV" name="Intel Indeo YUV 4:2:0"/>
    <filter fourcc="JBYR" name="Kensington Bayer"/>
    <filter fourcc="JPGL" name="Pegasus Lossless JPEG"/>
    <filter fourcc="KMVC" name="Karl Morton Video Codec"/>
    <filter fourcc="L261" name="Lead H.261"/>
    <filter fourcc="L263" name="Lead H.263"/>
    <filter fourcc="LCMW" name="Lead CMW Wavelet"/>
    <filter fourcc="LEAD" name="Lead Video"/>
    <filter fourcc="Ljpg" name="Lead M-JPEG"/>
    <filter fourcc="LSVM" name="Vianet Lighting Strike Vmail"/>
    <filter fourcc="LZO1" name="LZO Compressed"/>
    <filter fourcc="M261" name="Microsoft H.261"/>
    <filter fourcc="M263" name="Microsoft H.263"/>
    <filter fourcc="M4S2" name="Microsoft MPEG-4 (M4S2)"/>
    <filter fourcc="MC12" name="ATI Motion Compensation Format"/>
    <filter fourcc="MC24" name="MainConcept M-JPEG"/>
    <filter fourcc="MCAM" name="ATI Motion Compensation Format"/>
    <filter fourcc="MJ2C" name="Morgan Motion JPEG2000"/>
    <filter fourcc="MJPA" name="Pinnacle M-JPEG A"/>
    <filter fourcc="MJPB" name="Pinnacle M-JPEG B"/>
    <filter fourcc="mJPG" name="IBM Motion JPEG"/>
    <filter fourcc="MJPG" name="Microsoft Motion JPEG DIB Format"/>
    <filter fourcc="MMES" name="Matrox MPEG-2 I-frame"/>
    <filter fourcc="MP2v" name="Microsoft MPEG-2"/>
    <filter fourcc="MP42" name="Microsoft MPEG-4 Version 2"/>
    <filter fourcc="MP43" name="Microsoft MPEG-4 Version 3"/>
    <filter fourcc="MP4S" name="Microsoft MPEG-4 (MP4S)"/>
    <filter fourcc="MP4V" name="MPEG-4 Video"/>
    <filter fourcc="MPEG" name="MPEG-1 Video"/>
    <filter fourcc="MPG1" name="FFmpeg MPEG-1"/>
    <filter fourcc="MPG2" name="FFmpeg MPEG-2"/>
    <filter fourcc="MPG3" name="FFmpeg DivX 3"/>
    <filter fourcc="MPG4" name="Microsoft MPEG-4 Version 1"/>
    <filter fourcc="MPGI" name="Sigma Designs MPEG"/>
    <filter fourcc="MPNG" name="Motion PNG"/>
    <filter fourcc="MRCA" name="FAST Multimedia Mrcodec"/>
    <filter fourcc="MRLE" name="Microsoft RLE"/>
    <filter fourcc="MSS1" name="Windows Screen Video"/>
    <filter fourcc="MSS2" name="Windows Media 9 Screen"/>
    <filter fourcc="MSVC" name="Microsoft Video 1"/>
    <filter fourcc="MSZH" name="Lossless Codec Library ZLIB"/>
    <filter fourcc="MV12" name="Motion Pixels"/>
    <filter fourcc="MWV1" name="Aware Motion Wavelets"/>
    <filter fourcc="NT00" name="NewTek LightWave HDTV"/>
    <filter fourcc="NTN1" name="Nogatech Video Compression 1"/>
    <filter fourcc="NUV1" name="NuppelVideo"/>
    <filter fourcc="PDVC" name="I-O Data DV"/>
    <filter fourcc="PGVV" name="Radius Video Vision"/>
    <filter fourcc="PHMO" name="IBM Photomotion"/>
    <filter fourcc="PIM1" name="Pegasus PIM1"/>
    <filter fourcc="PIMJ" name="Pegasus Lossless JPEG"/>
    <filter fourcc="PIXL" name="Pinnacle Video XL"/>
    <filter fourcc="PVEZ" name="Horizons PowerEZ"/>
    <filter fourcc="PVMM" name="PacketVideo MPEG-4"/>
    <filter fourcc="PVW2" name="Pegasus Wavelet Compression"/>
    <filter fourcc="RMP4" name="REALmagic MPEG-4"/>
    <filter fourcc="ROQV" name="Id RoQ File Video Decoder"/>
    <filter fourcc="RPZA" name="Apple Video 16-bit Road Pizza"/>
    <filter fourcc="RT21" name="Intel Real Time Video 2.1"/>
    <filter fourcc="RUD0" name="Rududu Video Codec"/>
    <filter fourcc="RV10" name="RealVideo 1.0"/>
    <filter fourcc="RV13" name="RealVideo 1.3"/>
    <filter fourcc="RV20" name="RealVideo G2"/>
    <filter fourcc="RV30" name="RealVideo 8"/>
    <filter fourcc="RV40" name="RealVideo 9/10"/>
    <filter fourcc="s422" name="Tekram VideoCap YUV 4:2:2"/>
    <filter fourcc="SDCC" name="Sun Digital Camera"/>
    <filter fourcc="SMSC" name="Radius Proprietary"/>
    <filter fourcc="SMSD" name="Radius Proprietary"/>
    <filter fourcc="smsv" name="WorldConnect Wavelet Video"/>
    <filter fourcc="SP44" name="SunPlus Aiptek MegaCam"/>
    <filter fourcc="SP54" name="SunPlus Aiptek MegaCam"/>
    <filter fourcc="SPIG" name="Radius Spigot"/>
    <filter fourcc="SQZ2" name="VXTreme Video Codec V2"/>
    <filter fourcc="STVA" name="ST CMOS Imager Data (Bayer)"/>
    <filter fourcc="STVB" name="ST CMOS Imager Data (Nudged Bayer)"/>
    <filter fourcc="STVC" name="ST CMOS Imager Data (Bunched)"/>
    <filter fourcc="STVX" name="ST CMOS Imager Data (Extended)"/>
    <filter fourcc="STVY" name="ST CMOS Imager Data (Extended with Correction)"/>
    <filter fourcc="SV10" name="Sorenson Media Video R1"/>
    <filter fourcc="SVQ1" name="Sorenson Video 1"/>
    <filter fourcc="SVQ3" name="Sorenson Video 3"/>
    <filter fourcc="SWZ2" name="Scene Wave Codec"/>
    <filter fourcc="SV10" name="Sorenson Media Video R1"/>
    <filter fourcc="SVQ1" name="Sorenson Video 1"/>
    <filter fourcc="T420" name="Toshiba YUV 4:2:0"/>
    <filter fourcc="TLMS" name="TeraLogic Motion Intraframe"/>
    <filter fourcc="TLST" name="TeraLogic Motion Intraframe"/>
    <filter fourcc="TM20" name="Duck TrueMotion 2.0"/>
    <filter fourcc="TM2A" name="Duck TrueMotion Archiver 2.0"/>
    <filter fourcc="TM2X" name="Duck TrueMotion 2X"/>
    <filter fourcc="TMIC" name="TeraLogic Motion Intraframe"/>
    <filter fourcc="TMOT" name="Horizons TrueMotion S"/>
    <filter fourcc="TR20" name="Duck TrueMotion RT 2.0"/>
    <filter fourcc="TSCC" name="TechSmith Screen Capture"/>
    <filter fourcc="TV10" name="Tecomac Low-Bit Rate"/>
    <filter fourcc="TY0N" name="Trident Decompression Driver"/>
    <filter fourcc="U263" name="UB Video StreamForce H.263"/>
    <filter fourcc="UCOD" name="ClearVideo"/>
    <filter fourcc="ULTI" name="IBM Ultimotion"/>
    <filter fourcc="UMP4" name="UB Video MPEG-4"/>
    <filter fourcc="UYNV" name="Nvidia UYVY"/>
    <filter fourcc="UYVY" name="Uncompressed YUV 4:2:2"/>
    <filter fourcc="V261" name="Lucent VX2000S"/>
    <filter fourcc="VCR1" name="ATI Video Codec 1"/>
    <filter fourcc="VCR2" name="ATI Video Codec 2"/>
    <filter fourcc="VCR3" name="ATI VCR 3.0"/>
    <filter fourcc="VCR4" name="ATI VCR 4.0"/>
    <filter fourcc="VCR5" name="ATI VCR 5.0"/>
    <filter fourcc="VCR6" name="ATI VCR 6.0"/>
    <filter fourcc="VCR7" name="ATI VCR 7.0"/>
    <filter fourcc="VCR8" name="ATI VCR 8.0"/>
    <filter fourcc="VCR9" name="ATI VCR 9.0"/>
    <filter fourcc="VDCT" name="VideoMaker Pro DIB"/>
    <filter fourcc="VDOM" name="VDOnet VDOWave"/>
    <filter fourcc="VDOW" name="VDOnet VDOLive"/>
    <filter fourcc="VGPX" name="Alaris VideoGramPiX"/>
    <filter fourcc="VIV1" name="Vivo H.263"/>
    <filter fourcc="VIV2" name="Vivo H.263"/>
    <filter fourcc="VIVO" name="Vivo H.263"/>
    <filter fourcc="VIXL" name="Miro Video XL"/>
    <filter fourcc="VLV1" name="VideoLogic VLCAP"/>
    <filter fourcc="VP30" name="On2 VP3.0"/>
    <filter fourcc="VP31" name="On2 VP3.1"/>
    <filter fourcc="VX1K" name="Lucent VX1000S"/>
    <filter fourcc="VX2K" name="Lucent VX2000S"/>
    <filter fourcc="VXSP" name="Lucent VX1000SP"/>
    <filter fourcc="VYU9" name="ATI YUV"/>
    <filter fourcc="VYUY" name="ATI Packed YUV"/>
    <filter fourcc="WBVC" name="Winbond W9960"/>
    <filter fourcc="WHAM" name="Microsoft Video 1"/>
    <filter fourcc="WINX" name="Winnov Software Compression"/>
    <filter fourcc="WJPG" name="AverMedia Winbond JPEG"/>
    <filter fourcc="WMV1" name="Windows Media Video 7"/>
    <filter fourcc="WMV2" name="Windows Media Video 8"/>
    <filter fourcc="WNV1" name="Winnov Hardware Compression"/>
    <filter fourcc="x263" name="Xirlink H.263"/>
    <filter fourcc="XLV0" name="NetXL Video Decoder"/>
    <filter fourcc="XMPG" name="Xing MPEG I-frame"/>
    <filter fourcc="XVID" name="XviD MPEG-4"/>
    <filter fourcc="ZPEG" name="Metheus Video Zipper"/>
    <filter fourcc="ZYGO" name="ZyGo Video"/>
  </video>
  <audio>
    <filter fourcc="0000" name="Unknown"/>
    <filter fourcc="0001" name="PCM"/>
    <filter fourcc="0002" name="ADPCM"/>
    <filter fourcc="0003" name="IEEE Float"/>
    <filter fourcc="0004" name="Compaq VSELP"/>
    <filter fourcc="0005" name="IBM CVSD"/>
    <filter fourcc="0006" name="A-Law"/>
    <filter fourcc="0007" name="u-Law"/>
    <filter fourcc="0008" name="DTS"/>
    <filter fourcc="0009" name="DRM"/>
    <filter fourcc="0010" name="OKI ADPCM"/>
    <filter fourcc="0011" name="IMA ADPCM"/>
    <filter fourcc="0012" name="MediaSpace ADPCM"/>
    <filter fourcc="0013" name="Sierra ADPCM"/>
    <filter fourcc="0014" name="G.723 ADPCM"/>
    <filter fourcc="0015" name="DigiSTD"/>
    <filter fourcc="0016" name="DigiFIX"/>
    <filter fourcc="0017" name="Dialogic OKI ADPCM"/>
    <filter fourcc="0018" name="MediaVision ADPCM"/>
    <filter fourcc="0019" name="HP CU"/>
    <filter fourcc="0020" name="Yamaha ADPCM"/>
    <filter fourcc="0021" name="Sonarc"/>
    <filter fourcc="0022" name="DSP Group TrueSpeech"/>
    <filter fourcc="0023" name="Echo Speech SC1"/>
    <filter fourcc="0024" name="AudioFile AF36"/>
    <filter fourcc="0025" name="APTX"/>
    <filter fourcc="0026" name="AudioFile AF10"/>
    <filter fourcc="0027" name="Prosody 1612"/>
    <filter fourcc="0028" name="LRC"/>
    <filter fourcc="0030" name="Dolby AC2"/>
    <filter fourcc="0031" name="GSM 6.10"/>
    <filter fourcc="0032" name="MSN Audio"/>
    <filter fourcc="0033" name="Antex ADPCME"/>
    <filter fourcc="0034" name="Control Resources VQLPC"/>
    <filter fourcc="0035" name="DigiREAL"/>
    <filter fourcc="0036" name="DigiADPCM"/>
    <filter fourcc="0037" name="Control Resources CR10"/>
    <filter fourcc="0038" name="NMS VBXADPCM"/>
    <filter fourcc="0039" name="Roland RDAC"/>
    <filter fourcc="003A" name="Echo Speech SC3"/>
    <filter fourcc="003B" name="Rockwell ADPCM"/>
    <filter fourcc="003C" name="Rockwell DigiTalk"/>
    <filter fourcc="003D" name="Xebec"/>
    <filter fourcc="0040" name="G.721 ADPCM"/>
    <filter fourcc="0041" name="G.728 CELP"/>
    <filter fourcc="0042" name="MSG723"/>
    <filter fourcc="0050" name="MPEG Layer-1/2"/>
    <filter fourcc="0052" name="RT24"/>
    <filter fourcc="0053" name="PAC"/>
    <filter fourcc="0055" name="MPEG Layer-3"/>
    <filter fourcc="0059" name="Lucent G.723"/>
    <filter fourcc="0060" name="Cirrus"/>
    <filter fourcc="0061" name="ESPCM"/>
    <filter fourcc="0062" name="Voxware"/>
    <filter fourcc="0063" name="Canopus Atrac"/>
    <filter fourcc="0064" name="G.726 ADPCM"/>
    <filter fourcc="0065" name="G.722 ADPCM"/>
    <filter fourcc="0067" name="DSAT Display"/>
    <filter fourcc="0069" name="Voxware Byte Aligned"/>
    <filter fourcc="0070" name="Voxware AC8"/>
    <filter fourcc="0071" name="Voxware AC10"/>
    <filter fourcc="0072" name="Voxware AC16"/>
    <filter fourcc="0073" name="Voxware AC20"/>
    <filter fourcc="0074" name="Voxware MetaVoice"/>
    <filter fourcc="0075" name="Voxware MetaSound"/>
    <filter fourcc="0076" name="Voxware RT29HW"/>
    <filter fourcc="0077" name="Voxware VR12"/>
    <filter fourcc="0078" name="Voxware VR18"/>
    <filter fourcc="0079" name="Voxware TQ40"/>
    <filter fourcc="0080" name="Softsound"/>
    <filter fourcc="0081" name="Voxware TQ60"/>
    <filter fourcc="0082" name="MSRT24"/>
    <filter fourcc="0083" name="G.729A"/>
    <filter fourcc="0084" name="MVI MV12"/>
    <filter fourcc="0085" name="DataFusion G.726"/>
    <filter fourcc="0086" name="DataFusion GSM 6.10"/>
    <filter fourcc="0088" name="ISIAudio"/>
    <filter fourcc="0089" name="Onlive"/>
    <filter fourcc="0091" name="Siemens SBC24"/>
    <filter fourcc="0092" name="Dolby AC3 SPDIF"/>
    <filter fourcc="0093" name="MediaSonic G.723"/>
    <filter fourcc="0094" name="Prosody 8 kbps"/>
    <filter fourcc="0097" name="ZyXEL ADPCM"/>
    <filter fourcc="0098" name="Philips LPCBB"/>
    <filter fourcc="0099" name="Studer Packed"/>
    <filter fourcc="00a0" name="Malden PhonyTalk"/>
    <filter fourcc="0100" name="Rhetorex ADPCM"/>
    <filter fourcc="0101" name="IBM u-Law"/>
    <filter fourcc="0111" name="Vivo G.723"/>
    <filter fourcc="0112" name="Vivo Siren"/>
    <filter fourcc="0123" name="DEC G.723"/>
    <filter fourcc="0125" name="Sanyo LD ADPCM"/>
    <filter fourcc="0130" name="Sipro Lab ACELP.net"/>
    <filter fourcc="0131" name="Sipro Lab ACELP 4800"/>
    <filter fourcc="0132" name="Sipro Lab ACELP 8V3"/>
    <filter fourcc="0133" name="Sipro Lab G.729"/>
    <filter fourcc="0134" name="Sipro Lab G.729A"/>
    <filter fourcc="0135" name="Sipro Lab Kelvin"/>
    <filter fourcc="0140" name="Dictaphone G.726 ADPCM"/>
    <filter fourcc="0150" name="Qualcomm PureVoice"/>
    <filter fourcc="0151" name="Qualcomm HalfRate"/>
    <filter fourcc="0155" name="Ring Zero TUBGSM"/>
    <filter fourcc="0160" name="Windows Media Audio 1"/>
    <filter fourcc="0161" name="DivX ;-) Audio"/>
    <filter fourcc="0171" name="Unisys NAP ADPCM"/>
    <filter fourcc="0172" name="Unisys NAP u-Law"/>
    <filter fourcc="0173" name="Unisys NAP A-Law"/>
    <filter fourcc="0174" name="Unisys NAP 16K"/>
    <filter fourcc="0200" name="Creative ADPCM"/>
    <filter fourcc="0202" name="Creative FastSpeech 8"/>
    <filter fourcc="0203" name="Creative FastSpeech 10"/>
    <filter fourcc="0210" name="UHER ADPCM"/>
    <filter fourcc="0220" name="Quarterdeck"/>
    <filter fourcc="0230" name="I-Link VC"/>
    <filter fourcc="0240" name="Aureal Raw Sport"/>
    <filter fourcc="0241" name="ESST AC3"/>
    <filter fourcc="0250" name="IPI HSX"/>
    <filter fourcc="0251" name="IPI RPELP"/>
    <filter fourcc="0260" name="Consistent CS2"/>
    <filter fourcc="0270" name="Sony SCX"/>
    <filter fourcc="0300" name="Fujitsu FM Towns Sound"/>
    <filter fourcc="0400" name="Brooktree Digital"/>
    <filter fourcc="0401" name="Intel Music Coder"/>
    <filter fourcc="0450" name="QDesign Music"/>
    <filter fourcc="0680" name="VME VMPCM"/>
    <filter fourcc="0681" name="AT&amp;T TPC"/>
    <filter fourcc="1000" name="Olivetti GSM"/>
    <filter fourcc="1001" name="Olivetti ADPCM"/>
    <filter fourcc="1002" name="Olivetti CELP"/>
    <filter fourcc="1003" name="Olivetti SBC"/>
    <filter fourcc="1004" name="Olivetti OPR"/>
    <filter fourcc="1100" name="Lernout &amp; Hauspie"/>
    <filter fourcc="1101" name="Lernout &amp; Hauspie CELP"/>
    <filter fourcc="1102" name="Lernout &amp; Hauspie SB8"/>
    <filter fourcc="1103" name="Lernout &amp; Hauspie SB12"/>
    <filter fourcc="1104" name="Lernout &amp; Hauspie SB16"/>
    <filter fourcc="1400" name="Norris"/>
    <filter fourcc="1401" name="ISIAudio"/>
    <filter fourcc="1500" name="Soundspace Musicompress"/>
    <filter fourcc="181C" name="Voxware RT24 Speech"/>
    <filter fourcc="1FC4" name="NCT Soft ALF2CD"/>
    <filter fourcc="2000" name="Dolby AC3"/>
    <filter fourcc="674f" name="Ogg Vorbis 1"/>
    <filter fourcc="6750" name="Ogg Vorbis 2"/>
    <filter fourcc="6751" name="Ogg Vorbis 3"/>
    <filter fourcc="676f" name="Ogg Vorbis 1+"/>
    <filter fourcc="6770" name="Ogg Vorbis 2+"/>
    <filter fourcc="6771" name="Ogg Vorbis 3+"/>
  </audio>
</Quavix3.CodecBase>
)xml";
  // sizeof counts the terminating zero of the array, so one is taken off to keep that byte out of
  // the view; for a literal "abc" it would be 4 - 1 = 3. The length is fixed at compile time, so
  // rows can be added without adjusting a number and nothing is scanned at run time. It depends on
  // kDocument being an array: with a pointer, sizeof would give the size of the pointer and cut
  // the document to a few characters.
  return {kDocument, sizeof kDocument - 1};
}

}  // namespace qx
