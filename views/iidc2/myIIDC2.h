// myIIDC2: the register map of one IIDC2 camera, over the grabber of its
// view. Construction reads the camera's register directory, makes one typed
// descriptor per register of the register table and runs the register
// bring-up; then every camera feature has an accessor that translates
// between register values and the codes and numbers the views use.
//
// Every public operation holds the map's lock (re-entrant), so the API
// threads and the calibration-status thread of a view never interleave a
// selector write with another accessor's transfers. Accessors answer true
// or false; the code of the last failed transfer stays in the last IIDC2
// error. Sources by concern: myIIDC2.cpp (directory, bring-up, refreshes),
// myIIDC2_access.cpp (transfers, value model, CONTROL, apply, selectors),
// myIIDC2_shapes.cpp (the common accessor shapes), myIIDC2_onoff.cpp,
// myIIDC2_enum.cpp, myIIDC2_numeric.cpp, myIIDC2_arrays.cpp,
// myIIDC2_selectors.cpp, myIIDC2_composite.cpp (the feature families) and
// myIIDC2_codes.cpp (their code tables); the table itself is iidc2param.cpp.
#pragma once

#include <stdint.h>

#include <mutex>

#include "iidc2maplock.h"
#include "iidc2reg.h"

// Keeps a typed, cached picture of one camera's registers and offers every feature on top of it as
// an accessor that answers true or false. A register id selects a descriptor, the descriptor
// supplies address, scale and permissions, and the grabber carries the transfer. The constructor
// has to finish the directory walk and bring-up before an accessor finds anything present.
// Selectors, cached blocks and the recorded acquisition state are shared by the accessors, so they
// are used under one lock. While acquisition runs, many refreshes succeed without a transfer and
// leave the cache as it was.
class grabbase3;
// Only pointers to the code tables appear below, so a declaration is enough here.
struct IIDC2CODE;

// Invariant behind the casts in this class: the descriptor stored for an id has the class its kind
// names, and a register whose camera-reported kind differs is marked absent. Descriptors belong to
// the map, the grabber does not.
class myIIDC2
{
public:
	// `wordorder` 1: supported-value sets in CoaXPress word order.
	myIIDC2(grabbase3 *grabber, int wordorder);
	// Frees the descriptors, so pointers obtained from get_descriptor must not outlive the map.
	// The grabber is left alone.
	~myIIDC2();

	// A copy would share the raw descriptor pointers, and both destructors would free them.
	myIIDC2(const myIIDC2 &) = delete;
	// Assignment would in addition lose the descriptors the target already holds.
	myIIDC2 &operator=(const myIIDC2 &) = delete;

	// Directory, descriptors and bring-up.
	bool initialize_iidc2reg();
	// Needs the directory and descriptors in place. True says only that the pass is complete; look
	// at a descriptor's inquiry bits to learn whether its register came up.
	bool _setcontroldefault();
	// Takes a table row, not a register id; find_row turns one into the other. The row must belong
	// to the descriptor passed with it.
	bool initialize_iidc2regvalue(iidc2reg *reg, int row);
	// False means only that one of the two binning registers is absent; failures while setting
	// formats or binning are not reported.
	bool initialize_binning_to();

	// Refreshes from the camera; `value` asks for the cached default too.
	bool iidc2_updateregvalue(iidc2reg *reg, bool value);
	// Also recomputes the scale from the pair the camera reports. True during acquisition may mean
	// that nothing was read, which holds for the other block refreshes too.
	bool iidc2_updateregvalue_int32(iidc2reg_int32 *reg, bool value);
	// Reorders the four support words according to bit 0 of the options, so that is_supported can
	// use one layout for every camera.
	bool iidc2_updateregvalue_enum(iidc2reg_enum *reg, bool value);
	// Caches the mask of implemented bits, and with `value` the bits currently set as the default.
	bool iidc2_updateregvalue_bb32(iidc2reg_bb32 *reg, bool value);
	// With `value`, the rectangle is taken over in the order offset x, width, offset y, height.
	bool iidc2_updateregvalue_rect32(iidc2reg_rect32 *reg, bool value);
	// Handles one or two dimensions and fails on a third. With `value` it costs one further
	// transfer per cached default, at most 128.
	bool iidc2_updateregvalue_aint32(iidc2reg_aint32 *reg, bool value);
	// Ignores `value`: no default is kept for arrays of rectangles.
	bool iidc2_updateregvalue_arect32(iidc2reg_arect32 *reg, bool value);
	// Loads only where the bytes start and how many there are, not the bytes; `value` is ignored.
	bool iidc2_updateregvalue_api8(iidc2reg_api8 *reg, bool value);
	// The same for arrays of words, so the count here is in words, not bytes.
	bool iidc2_updateregvalue_api32(iidc2reg_api32 *reg, bool value);
	// Unlike the block refreshes it also transfers during acquisition, which makes it the way to
	// get current permission bits at that time.
	bool iidc2_updateinquiry(iidc2reg *reg);

	// Descriptor of a register id (null for ids without one) and the table
	// row of an id (-1 when unknown).
	iidc2reg *get_descriptor(uint32_t id) const;
	// Static, since it reads nothing but the register table. It searches linearly, so look a row
	// up once rather than inside a transfer loop.
	static int find_row(uint32_t id);
	// Base of directory category i, 0 when absent.
	uint32_t get_categorybase(uint32_t i) const;
	// Code of the last failed transfer; 1 before the first failure.
	int32_t get_iidc2lasterror() const;

	// Transfer primitives (register-space addresses; the grabber adds its
	// base unless flag bit 0 is set).
	bool iidc2_regread(unsigned long address, unsigned int &value, const char *reg, const char *field, int timeout) const;
	// Address and value are register-space numbers with no scaling. The two names identify the
	// register and its field, as the reads in the bring-up pass them.
	bool iidc2_regwrite(unsigned long address, unsigned int value, const char *reg, const char *field, int timeout);
	// The length is in bytes although the buffer holds words: an eight-word block is asked for
	// with 32. The bring-up and the refreshes pass timeout -1 and flags 0.
	bool iidc2_regreadblock(unsigned long address, unsigned int *buffer, unsigned int bytes, const char *reg, const char *field, int timeout, int flags) const;
	// The length is in bytes here as well, and the buffer must hold that many.
	bool iidc2_regwriteblock(unsigned long address, unsigned int *buffer, unsigned int bytes, const char *reg, const char *field, int timeout, int flags);

	// Typed values.
	bool iidc2_getvaluelong(iidc2reg *reg, unsigned int &value) const;
	// Works on the raw word, so a caller with a scaled number needs the int32 overload of
	// iidc2_setvalue instead.
	bool iidc2_setvaluelong(iidc2reg *reg, unsigned int value, int timeout);
	// The descriptor's static type picks the overload. A plain iidc2reg pointer does not convert
	// to it, which keeps a register of another kind out at compile time.
	bool iidc2_getvalue(iidc2reg_int32 *reg, double &value) const;
	bool iidc2_setvalue(iidc2reg_int32 *reg, double value, int timeout);
	// Four results in the order minimum, maximum, step, default, the order the range queries below
	// share. The binning bring-up uses the minimum alone.
	bool iidc2_getsupportrange(iidc2reg_int32 *reg, double &min, double &max, double &step, double &def) const;
	// Array form: the index comes last and selects the element.
	bool iidc2_getvalue(iidc2reg_aint32 *reg, double &value, unsigned int index) const;
	bool iidc2_setvalue(iidc2reg_aint32 *reg, double value, unsigned int index);
	bool iidc2_getsupportrange(iidc2reg_aint32 *reg, double &min, double &max, double &step, double &def, unsigned int index) const;
	// The order is offset x, width, offset y, height. Since the four share one type, swapped
	// arguments compile without a message.
	bool iidc2_getvaluerectangle(iidc2reg_rect32 *reg, unsigned int &offsetx, unsigned int &width, unsigned int &offsety, unsigned int &height) const;
	bool iidc2_setvaluerectangle(iidc2reg_rect32 *reg, unsigned int offsetx, unsigned int width, unsigned int offsety, unsigned int height);
	// Hands the rectangle back through a pointer, while the setter below takes it by value.
	bool iidc2_getvaluerectangle(iidc2reg_arect32 *reg, _RECTANGLE_VALUE *value, unsigned int index) const;
	bool iidc2_setvaluerectangle(iidc2reg_arect32 *reg, _RECTANGLE_VALUE value, unsigned int index);
	// The buffer is made of words but `bytes` gives its length in bytes, so sizeof of the array is
	// the right argument.
	bool iidc2_getvaluestring(iidc2reg_api8 *reg, unsigned int *buffer, unsigned int bytes) const;
	bool iidc2_setvaluestring(iidc2reg_api8 *reg, unsigned int *buffer, unsigned int bytes);
	// Takes the base descriptor, so any kind can be passed, and does not modify the caller's
	// words.
	bool iidc2_setvaluearraylong(iidc2reg *reg, const unsigned int *words, unsigned int count, int timeout);

	// CONTROL and commands.
	bool iidc2_getcontrol(iidc2reg *reg, unsigned int &value) const;
	bool iidc2_setcontrol(iidc2reg *reg, unsigned int value);
	// The bring-up takes true as proof that the value word now holds the default and caches it. It
	// also passes line and timer descriptors without testing them first, so absent registers can
	// arrive here.
	bool iidc2_setcontroldefault(iidc2reg *reg);
	bool iidc2_applyimageformat();
	bool iidc2_updatetiminginfo();
	// Decides whether refreshes reach the camera: while it is true, only registers flagged
	// IIDC2FLAG_ACQUISITION are read again.
	bool is_enable_acquisition() const;

	// Selectors.
	bool getnumberof_outputtrigerconnector(unsigned int &count);
	// Connectors count from 0. The resulting line goes to iidc2_setiolineselector, which must
	// succeed before a line register is used for that connector.
	bool iidc2_getoutputlineselector(unsigned int &line, unsigned int connector) const;
	// The selection is state in the camera. Hold the map's lock from here to the last access that
	// depends on it, or another thread may select a different line in between.
	bool iidc2_setiolineselector(unsigned int line);
	bool iidc2_getnumberof_timerselector(unsigned int &count);
	// Timers count from 0 to one less than the reported number. The same rule applies: select,
	// then access, under one hold of the lock.
	bool iidc2_settimerselector(unsigned int timer);
	bool iidc2_setsubunitselector(unsigned int unit);

	// Descriptor queries (no transfer).
	bool is_support_devicereset_reconfigconnection() const;
	// The emulation state starts at zero in the constructor, so nothing is emulated before a call.
	void setup_linebundle_emulation(unsigned int height);
	unsigned int get_emulatedbundle_number() const;
	// Queries like this answer from the cache, so they are as old as the last refresh of the
	// descriptor and can lag behind during acquisition.
	bool is_available_testpatternoption() const;
	bool is_support_zigzagcorrection() const;
	bool is_support_highfullwellmode() const;
	bool getframelineinterval(double &step) const;
	// The refresh stores the camera's denominator word unchecked, and compute_scale takes a 0
	// there as scale 1. Test for 0 before dividing by it.
	bool getexposuretime_valuediv(unsigned int &denominator) const;
	// The EXPOSURE TIME register's own grid: the raw word a write of a
	// value sends (rounded as the write rounds it, within the register's
	// range) and the value a raw word reads as.
	bool exposuretime_toraw(double value, int32_t &raw) const;
	// By the scale the refresh computes, a raw 1235 with numerator 1 and denominator 1000 stands
	// for 1.235.
	bool exposuretime_fromraw(int32_t raw, double &value) const;
	bool getnumberofelements_arrayofexposuretime(unsigned int &count) const;
	bool getnumberofelements_arrayofblacklevel(unsigned int &count) const;
	// An aint32 descriptor holds 1 or 2 dimensions after a refresh and 0 before the first one.
	bool getnumberofdimension_arrayofgain(unsigned int &dimensions) const;
	// `dim` chooses among the dimensions. In a one-dimensional descriptor the second count is 0.
	bool getnumberofelements_arrayofgain(unsigned int &count, unsigned int dim) const;
	bool is_support_intensitylutmode() const;
	bool getnumberofelements_arrayoftriggerdelay(unsigned int &count) const;
	bool is_support_conversionfactor() const;
	bool is_support_conversionfactor2() const;
	bool is_support_zigzagsensorconfigufationselector() const;
	// Effective is an inquiry bit of its own, separate from present, readable and writable, so a
	// register can be there without being effective.
	bool is_effective_readoutspeed() const;
	// The writable bit comes with the inquiry word, so the answer can change when that word is
	// refreshed.
	bool is_horizontallinenumber_writable() const;
	bool is_horizontallinenumberoffset_readable() const;
	// Grouped with the queries, yet not const, unlike its neighbours.
	bool getsupportusergaintablenumber(unsigned int &mask);
	bool is_support_extractionmode() const;
	bool getnumberofdimension_arrayofmultilinesensortop(unsigned int &dimensions) const;
	bool getnumberofelements_arrayofmultilinesensortop(unsigned int &count, unsigned int dim) const;
	bool getnumberofdimension_arrayofmultilinesensorheight(unsigned int &dimensions) const;
	// The per-line meaning is bit 1 of the options. Bit 0 has to survive a change, because enum
	// refreshes use it to order the support words.
	bool set_acquisitionframeinterval_is_for_line(bool on);
	bool getnumberof_subunit(unsigned int &count) const;

	// On/off features: 1 off, 2 on.
	bool getzigzagcorrection(unsigned int &code);
	// Takes the same codes the getter gives, 1 for off and 2 for on, so 0 is not a way to switch a
	// feature off.
	bool setzigzagcorrection(unsigned int code);
	bool getsupportzigzagcorrection(unsigned int &mask);
	bool gethighfullwellmode(unsigned int &code);
	bool sethighfullwellmode(unsigned int code);
	bool getsupporthighfullwellmode(unsigned int &mask);
	bool getimagebuffermode(unsigned int &code);
	bool setimagebuffermode(unsigned int code);
	bool getsupportimagebuffermode(unsigned int &mask);
	bool getintensitylutmode(unsigned int &code);
	// The one on/off setter that lets the caller choose a timeout.
	bool setintensitylutmode(unsigned int code, int timeout);
	bool getsupportintensitylutmode(unsigned int &mask);
	bool getimagefiltermode(unsigned int &code);
	bool setimagefiltermode(unsigned int code);
	bool getsupportimagefiltermode(unsigned int &mask);
	bool getdefectcorrectionmode(unsigned int &code);
	bool setdefectcorrectionmode(unsigned int code);
	bool getsupportdefectcorrectionmode(unsigned int &mask);
	bool getsensorgapcorrection(unsigned int &code);
	bool setsensorgapcorrection(unsigned int code);
	bool getsupportsensorgapcorrection(unsigned int &mask);
	bool getbgsmode(unsigned int &code);
	bool setbgsmode(unsigned int code);
	bool getsupportbgsmode(unsigned int &mask);
	bool getshcmethod(unsigned int &code);
	bool setshcmethod(unsigned int code);
	bool getsupportshcmethod(unsigned int &mask);
	bool getshcmode(unsigned int &code);
	bool setshcmode(unsigned int code);
	bool getsupportshcmode(unsigned int &mask);
	bool getrealtimegaincorrection_mode(unsigned int &code);
	bool setrealtimegaincorrection_mode(unsigned int code);
	bool getsupportrealtimegaincorrection_mode(unsigned int &mask);
	bool getcoolerfan(unsigned int &code);
	bool setcoolerfan(unsigned int code);
	bool getsupportcoolerfan(unsigned int &mask);
	// Can be read and queried for support but has no setter.
	bool getcoolertype(unsigned int &code);
	bool getsupportcoolertype(unsigned int &mask);
	bool getexternalsynchronousspeed(unsigned int &code);
	bool setexternalsynchronousspeed(unsigned int code);
	bool getsupportexternalsynchronousspeed(unsigned int &mask);
	bool getmasterpulsecontrol(unsigned int &code);
	bool setmasterpulsecontrol(unsigned int code);
	bool getsupportmasterpulsecontrol(unsigned int &mask);
	bool getfootermode(unsigned int &code);
	bool setfootermode(unsigned int code);
	bool getsupportfootermode(unsigned int &mask);
	bool getframebundlemode(unsigned int &code);
	bool setframebundlemode(unsigned int code);
	bool getsupportframebundlemode(unsigned int &mask);
	bool gethighdynamicrangemode(unsigned int &code);
	bool sethighdynamicrangemode(unsigned int code);
	bool getsupporthighdynamicrangemode(unsigned int &mask);
	// Asks about writing alone; the getter and the support mask do not tell whether the mode may
	// be changed at the moment.
	bool is_writable_highdynamicrangemode();
	bool getcompressionmode(unsigned int &code);
	bool setcompressionmode(unsigned int code);
	bool getsupportcompressionmode(unsigned int &mask);
	bool getextractionmode(unsigned int &code);
	bool setextractionmode(unsigned int code);
	bool getsupportextractionmode(unsigned int &mask);
	bool getadvancededgeenhancementmode(unsigned int &code);
	bool setadvancededgeenhancementmode(unsigned int code);
	bool getsupportadvancededgeenhancementmode(unsigned int &mask);
	bool getmultilinesensorreadoutmode(unsigned int &code);
	bool setmultilinesensorreadoutmode(unsigned int code);
	bool getsupportmultilinesensorreadoutmode(unsigned int &mask);
	bool getconfocalscanmode(unsigned int &code);
	bool setconfocalscanmode(unsigned int code);
	bool getsupportconfocalscanmode(unsigned int &mask);
	// No support mask goes with this pair.
	bool getpixelendian(unsigned int &code);
	bool setpixelendian(unsigned int code);

	// Enumerated features with code tables.
	bool getdevicereset(unsigned int &code);
	bool setdevicereset(unsigned int code);
	bool getsupportdevicereset(unsigned int &mask);
	// The binning bring-up saves this code before it walks the formats, and writes it back
	// afterwards.
	bool getimageformat(unsigned int &code);
	// False is an expected answer during the bring-up, which then passes over that format and
	// tries the next.
	bool setimageformat(unsigned int code);
	// Bit code - 1 stands for a format code: a mask of 0xB means codes 1, 2 and 4.
	bool getsupportimageformat(unsigned int &mask);
	bool getintensitylutpage(unsigned int &code);
	bool setintensitylutpage(unsigned int code);
	bool getsupportintensitylutpage(unsigned int &mask);
	bool gethotpixelcorrectionlevel(unsigned int &code);
	bool sethotpixelcorrectionlevel(unsigned int code);
	bool getsupporthotpixelcorrectionlevel(unsigned int &mask);
	bool getcoolingswitch(unsigned int &code);
	bool setcoolingswitch(unsigned int code);
	bool getsupportcoolingswitch(unsigned int &mask);
	// A status, so there is a getter and a support mask but no setter.
	bool getcoolerstatus(unsigned int &code);
	bool getsupportcoolerstatus(unsigned int &mask);
	bool getacquiretriggermode(unsigned int &code);
	bool setacquiretriggermode(unsigned int code);
	bool getsupportacquiretriggermode(unsigned int &mask);
	bool getmasterpulsemode(unsigned int &code);
	bool setmasterpulsemode(unsigned int code);
	bool getsupportmasterpulsemode(unsigned int &mask);
	bool getmasterpulsesynchronouschannel(unsigned int &code);
	bool setmasterpulsesynchronouschannel(unsigned int code);
	bool getsupportmasterpulsesynchronouschannel(unsigned int &mask);
	bool getreadoutspeed(unsigned int &code);
	bool setreadoutspeed(unsigned int code);
	// Alone in this group it reports a range with step and default rather than a mask, in unsigned
	// whole numbers.
	bool getsupportreadoutspeed(unsigned int &min, unsigned int &max, unsigned int &step, unsigned int &def);
	bool getreadoutdirection(unsigned int &code);
	bool setreadoutdirection(unsigned int code);
	bool getsupportreadoutdirection(unsigned int &mask);
	bool getfooterformat(unsigned int &code);
	bool setfooterformat(unsigned int code);
	bool getsupportfooterformat(unsigned int &mask);
	bool getrealtimegaincorrection_level(unsigned int &code);
	bool setrealtimegaincorrection_level(unsigned int code);
	bool getsupportrealtimegaincorrection_level(unsigned int &mask);
	bool getadvancededgeenhancementlevel(unsigned int &code);
	bool setadvancededgeenhancementlevel(unsigned int code);
	bool getsupportadvancededgeenhancementlevel(unsigned int &mask);
	bool gettriggerinputsource(unsigned int &code);
	bool settriggerinputsource(unsigned int code);
	bool getsupporttriggerinputsource(unsigned int &mask);
	bool gettriggerenable(unsigned int &code);
	bool settriggerenable(unsigned int code);
	bool getsupporttriggerenable(unsigned int &mask);
	// Can only be read, and no support mask exists for it.
	bool getextractionwritestatus(unsigned int &code);
	bool getdigitalbinningmethod(unsigned int &code);
	bool setdigitalbinningmethod(unsigned int code);
	bool getsupportdigitalbinningmethod(unsigned int &mask);
	// Offers the support mask alone; this class has no getter or setter for the selector.
	bool getsupportprocessingtargetselector(unsigned int &mask);
	bool getzigzagsensorconfigurationselector(unsigned int &value);
	bool setzigzagsensorconfigutationselector(unsigned int value);
	bool getsupportzigzagsensorconfigurationselector(unsigned int &mask);

	// Pass-through and status values.
	bool getbgsbankselector(unsigned int &bank);
	bool setbgsbankselector(unsigned int bank);
	bool getsupportbgsbankselector(unsigned int &mask);
	bool getshcbankselector(unsigned int &bank);
	bool setshcbankselector(unsigned int bank);
	bool getsupportshcbankselector(unsigned int &mask);
	bool getusergaintablenumber(unsigned int &number);
	// The matching support mask comes from getsupportusergaintablenumber among the descriptor
	// queries.
	bool setusergaintablenumber(unsigned int number);
	// Fills a whole word rather than a feature code, and cannot be set.
	bool getsoftwaredipswitch(unsigned int &word);
	bool getfootersize(unsigned int &bytes);
	bool getheadersize(unsigned int &bytes);
	bool getdevicestatusall(unsigned int &status);
	bool is_running_as_factorymode();

	// Bit-field features.
	bool getorientation(unsigned int &code);
	// The two reversals can be read singly but have no setters; writing goes through
	// setorientation, whose one code covers the orientation.
	bool getreversex(unsigned int &code);
	bool setorientation(unsigned int code);
	bool getsupportorientation(unsigned int &mask);
	bool getsupportreversex(unsigned int &mask);
	bool getreversey(unsigned int &code);
	bool getsupportreversey(unsigned int &mask);
	bool getprocessingmethodall(unsigned int &code);
	bool setprocessingmethodall(unsigned int code);
	bool getsupportprocessingmethodall(unsigned int &mask);
	// The polarity belongs to a line, which is passed last in the getter, the setter and the
	// support query alike.
	bool gettriggerpolarity(unsigned int &code, unsigned int line);
	bool settriggerpolarity(unsigned int code, unsigned int line);
	bool getsupporttriggerpolarity(unsigned int &mask, unsigned int line);
	// Write only: no getter returns the bits.
	bool setfooteroffset(unsigned int bits);
	bool getsupportfooterinq(unsigned int &mask);
	bool getsupportfooterimageattribute(unsigned int &mask);

	// Numeric features.
	bool getframeinterval(double &value);
	// Returns just the lower limit. The class has no setter for the frame interval, only this, the
	// value and the range.
	bool getminimumframeinterval(double &min);
	bool getsupportframeinterval(double &min, double &max, double &step, double &def);
	bool getnumberofimageareas(double &value);
	bool setnumberofimageareas(double value);
	bool getsupportnumberofimageareas(double &min, double &max, double &step, double &def);
	bool gettestpatternoption(double &value);
	bool settestpatternoption(double value);
	bool getsupporttestpatternoption(double &min, double &max, double &step, double &def);
	// Takes a whole number, unlike the double-based features around it, and has no getter.
	bool setacquisitionframecount(unsigned int count);
	// The image buffer's count can only be read, whereas the internal buffer's count below can be
	// set too.
	bool getimagebufferframecount(double &value);
	bool getsupportimagebufferframecount(double &min, double &max, double &step, double &def);
	bool getinternalbufferframecount(double &value);
	bool setinternalbufferframecount(double value);
	bool getsupportinternalbufferframecount(double &min, double &max, double &step, double &def);
	bool getlinerate(double &value);
	bool setlinerate(double value);
	bool getsupportlinerate(double &min, double &max, double &step, double &def);
	// Line rate, interval, speed and exposure time have such a test, because being present does
	// not imply being writable. Ask before setting, not once at start-up.
	bool is_writable_linerate();
	bool getlineinterval(double &value);
	bool setlineinterval(double value);
	bool getsupportlineinterval(double &min, double &max, double &step, double &def);
	bool is_writable_lineinterval();
	bool getlinespeed(double &value);
	bool setlinespeed(double value);
	bool getsupportlinespeed(double &min, double &max, double &step, double &def);
	bool is_writable_linespeed();
	bool getexposuretime(double &value);
	// `refresh` is passed by the caller, so a run of several settings can decide for each write
	// separately.
	bool setexposuretime(double value, int refresh);
	bool getsupportexpousretime(double &min, double &max, double &step, double &def);
	bool is_writable_exposuretime();
	// A code among the numeric features, so it has a support mask and not a range.
	bool getexposuretimecontrol(unsigned int &code);
	bool setexposuretimecontrol(unsigned int code);
	bool getsupportexposuretimecontrol(unsigned int &mask);
	bool getblacklevel(double &value);
	bool setblacklevel(double value);
	bool getsupportblacklevel(double &min, double &max, double &step, double &def);
	bool getgain(double &value);
	bool setgain(double value);
	bool getsupportgain(double &min, double &max, double &step, double &def);
	bool getgamma(double &value);
	bool setgamma(double value);
	bool getsupportgamma(double &min, double &max, double &step, double &def);
	bool getnumberoflutsegments(double &value);
	bool setnumberoflutsegments(double value);
	bool getsupportnumberoflutsegments(double &min, double &max, double &step, double &def);
	bool gettriggertimes(double &value);
	bool setttriggertimes(double value);
	bool getsupporttriggertimes(double &min, double &max, double &step, double &def);
	bool gettriggerdelay(double &value);
	bool setttriggerdelay(double value);
	bool getsupporttriggerdelay(double &min, double &max, double &step, double &def);
	bool getaveragingnumber(double &value);
	bool setaveragingnumber(double value);
	bool getsupportaveragingnumber(double &min, double &max, double &step, double &def);
	bool getbgsoffset(double &value);
	bool setbgsoffset(double value);
	bool getsupportbgsoffset(double &min, double &max, double &step, double &def);
	bool getbgssampling(double &value);
	bool setbgssampling(double value);
	bool getsupportbgssampling(double &min, double &max, double &step, double &def);
	bool getbgstargetvalue(double &value);
	bool setbgstargetvalue(double value);
	bool getsupportbgstargetvalue(double &min, double &max, double &step, double &def);
	bool getshctargetvalue(double &value);
	bool setshctargetvalue(double value);
	bool getsupportshctargetvalue(double &min, double &max, double &step, double &def);
	bool getshcsampling(double &value);
	bool setshcsampling(double value);
	bool getsupportshcsampling(double &min, double &max, double &step, double &def);
	bool getrealtimegaincorrection_interval(double &value);
	bool setrealtimegaincorrection_interval(double value);
	bool getsupportrealtimegaincorrection_interval(double &min, double &max, double &step, double &def);
	bool getnumberofrealtimegaincorrection_region(double &value);
	bool setnumberofrealtimegaincorrection_region(double count);
	bool getsupportnumberofrealtimegaincorrection_region(double &min, double &max, double &step, double &def);
	// The measured temperature has no setter; the wanted one is written through
	// settargettemperature.
	bool gettemperaturereading(double &value);
	bool getsupporttemperaturereading(double &min, double &max, double &step, double &def);
	bool gettargettemperature(double &value);
	bool settargettemperature(double value);
	bool getsupporttargettemperature(double &min, double &max, double &step, double &def);
	// Read only. The sensor timing objects take this number as their argument n when they compute
	// the invalid exposure period.
	bool getexternalsynchronousnumber(double &value);
	bool getsupportexternalsynchronousnumber(double &min, double &max, double &step, double &def);
	bool getmasterpulseinterval(double &value);
	bool setmasterpulseinterval(double value);
	bool getsupportmasterpulseinterval(double &min, double &max, double &step, double &def);
	bool getmasterpulsenumber(double &value);
	bool setmasterpulsenumber(double value);
	bool getsupportmasterpulsenumber(double &min, double &max, double &step, double &def);
	bool getsequentialnumberofpreset(double &value);
	bool setsequentialnumberofpreset(double value);
	bool getsupportsequentialnumberofpreset(double &min, double &max, double &step, double &def);
	bool getsequentialstartindex(double &value);
	bool setsequentialstartindex(double value);
	bool getsupportsequentialstartindex(double &min, double &max, double &step, double &def);
	// Returns two numbers in one call, horizontal first.
	bool getimagedetectorsize(double &horizontal, double &vertical);
	// The conversion values from here to the base electron can only be read, and no range query
	// goes with them.
	bool getconversioncoeff(double &value);
	bool getconversionoffset(double &value);
	bool getconversioncoeff2(double &value);
	bool getconversionoffset2(double &value);
	bool getconversionbaseelectron(double &value);
	// The actual offsets, positions and sizes that follow have getters and ranges but no setters.
	bool getactualoffsetx(double &value);
	bool getsupportactualoffsetx(double &min, double &max, double &step, double &def);
	bool getactualoffsety(double &value);
	bool getsupportactualoffsety(double &min, double &max, double &step, double &def);
	bool getactualpositionx(double &value);
	bool getsupportactualpositionx(double &min, double &max, double &step, double &def);
	bool getactualpositiony(double &value);
	bool getsupportactualpositiony(double &min, double &max, double &step, double &def);
	bool getactualsizex(double &value);
	bool getsupportactualsizex(double &min, double &max, double &step, double &def);
	bool getactualsizey(double &value);
	bool getsupportactualsizey(double &min, double &max, double &step, double &def);
	bool getreadoutfrequency(double &value);
	bool setreadoutfrequency(double value);
	bool getsupportreadoutfrequency(double &min, double &max, double &step, double &def);
	bool getcamerastamp(double &value);
	bool setcamerastamp(double value);
	bool getsupportcamerastamp(double &min, double &max, double &step, double &def);
	bool getframebundlenumber(double &value);
	bool setframebundlenumber(double value);
	bool getsupportframebundlenumber(double &min, double &max, double &step, double &def);
	bool gethorizontallinenumber(double &value);
	bool sethorizontallinenumber(double value);
	bool getsupporthorizontallinenumber(double &min, double &max, double &step, double &def);
	// Check is_horizontallinenumberoffset_readable first; no range or setter exists for it.
	bool gethorizontallinenumberoffset(double &value);
	bool getoutputprehsync_delaynumber(double &value);
	bool setoutputprehsync_delaynumber(double value);
	bool getsupportoutputprehsync_delaynumber(double &min, double &max, double &step, double &def);
	bool getoutputprehsync_pulsenumber(double &value);
	bool setoutputprehsync_pulsenumber(double value);
	bool getsupportoutputprehsync_pulsenumber(double &min, double &max, double &step, double &def);
	// Range only. The start line itself is handed over with the data in setextractionwriteparam,
	// as is the line count of the next query.
	bool getsupportextraction_startlineindex(double &min, double &max, double &step, double &def);
	bool getsupportextraction_writelinecount(double &min, double &max, double &step, double &def);
	bool getmultilinesensortop(double &value);
	bool setmultilinesensortop(double value);
	bool getsupportmultilinesensortop(double &min, double &max, double &step, double &def);
	bool getmultilinesensorheight(double &value);
	bool setmultilinesensorheight(double value);
	bool getsupportmultilinesensorheight(double &min, double &max, double &step, double &def);
	bool getexposuredelay(double &value);
	bool getsupportexposuredelay(double &min, double &max, double &step, double &def);
	// The timing values from here to the timeout period are read only and have neither a range nor
	// a setter.
	bool getsensorreadouttime(double &value);
	bool getlineperiod(double &value);
	bool getbaseclock(double &clock);
	bool getframeblanking(double &value);
	bool getexposuretimeoffset(double &value);
	bool gettimeoutperiod(double &value);
	bool getconfocalscanlines(double &value);
	bool setconfocalscanlines(double lines);
	bool getsupportconfocalscanlines(double &min, double &max, double &step, double &def);
	bool getconfocalzoom(double &value);
	bool setconfocalzoom(double value);
	bool getsupportconfocalzoom(double &min, double &max, double &step, double &def);
	bool getsubunitimagewidth(double &value);
	bool getsupportsubunitimagewidth(double &min, double &max, double &step, double &def);
	bool getsubunitimageheight(double &value);
	bool getsupportsubunitimageheight(double &min, double &max, double &step, double &def);

	// Arrays of numbers.
	bool getarrayofroiswitchingframecount(double &value, unsigned int index);
	// Writes one element. `refresh` has the same place in the array setters that follow, last in
	// the argument list.
	bool setarrayofroiswitchingframecount(double value, unsigned int index, int refresh);
	bool getsupportarrayofroiswitchingframecount(double &min, double &max, double &step, double &def, unsigned int index);
	bool getarrayofexposuretime(double &value, unsigned int index);
	bool setarrayofexposuretime(double value, unsigned int index, int refresh);
	bool getsupportarrayofexpousretime(double &min, double &max, double &step, double &def, unsigned int index);
	// Takes no index: one code applies to the array, not to an element.
	bool getarrayofexposuretimecontrol(unsigned int &code);
	bool setarrayofexposuretimecontrol(unsigned int code);
	bool getsupportarrayofexposuretimecontrol(unsigned int &mask);
	bool getarrayofblacklevel(double &value, unsigned int index);
	bool setarrayofblacklevel(double value, unsigned int index, int refresh);
	bool getsupportarrayofblacklevel(double &min, double &max, double &step, double &def, unsigned int index);
	bool getarrayofgain(double &value, unsigned int index);
	// For arrays with more than one dimension: `index` points to `count` indices, one per
	// dimension, slowest first.
	bool getarrayofgain(double &value, unsigned int *index, unsigned int count);
	bool setarrayofgain(double value, unsigned int index, int refresh);
	// Differs from the single-index form by the pointer and count. A literal 0 as index would also
	// convert to a pointer, but the argument count keeps the overloads apart.
	bool setarrayofgain(double value, unsigned int *index, unsigned int count, int refresh);
	bool getsupportarrayofgain(double &min, double &max, double &step, double &def, unsigned int index);
	bool getarrayoftriggerdelay(double &value, unsigned int index);
	bool setarrayoftriggerdelay(double value, unsigned int index, int refresh);
	bool getsupportarrayoftriggerdelay(double &min, double &max, double &step, double &def, unsigned int index);
	// Takes one index per dimension, while the range query below takes a single index. There is no
	// setter for the array.
	bool getarrayofmultilinesensortop(double &value, unsigned int *index, unsigned int count);
	bool getsupportarrayofmultilinesensortop(double &min, double &max, double &step, double &def, unsigned int index);
	bool set_abandonlines(const unsigned int *words, int count);

	// Rectangles.
	bool getimagesize(unsigned int &offsetx, unsigned int &width, unsigned int &offsety, unsigned int &height);
	// Arguments come in the register's order, so the width stands before the y offset.
	bool setimagesize(unsigned int offsetx, unsigned int width, unsigned int offsety, unsigned int height);
	// Fills ten words in the callers' order: the first is the camera's sixth inquiry word and the
	// sixth is 0.
	bool getsupportimagesize(_RECTANGLE_INQ *inq);
	bool setlinebundleheight(unsigned int height);
	// Can only be read, in the same argument order as the image size.
	bool getactiveregionsofimagesize(unsigned int &offsetx, unsigned int &width, unsigned int &offsety, unsigned int &height);
	bool getarrayofimagesize(_RECTANGLE_VALUE *rect, unsigned int index);
	// Takes a whole list with its length, in contrast to the getter, which returns the rectangle
	// of one index.
	bool setarrayofimagesize(_RECTANGLE_VALUE *value, unsigned int count);
	bool getsupportarrayofimagesize(_RECTANGLE_INQ *inq, unsigned int n);
	bool getarrayofrealtimegaincorrection_region(_RECTANGLE_VALUE *rect, unsigned int index);
	// Writes the one rectangle at `index`, unlike setarrayofimagesize, whose number is a count.
	bool setarrayofrealtimegaincorrection_region(_RECTANGLE_VALUE *rect, unsigned int index);
	bool getsupportarrayofrealtimegaincorrection_region(_RECTANGLE_INQ *inq, unsigned int n);

	// Strings.
	bool get_dev_string(unsigned int *buffer, unsigned int size, unsigned int id);
	bool set_dev_string(unsigned int *buffer, unsigned int size, unsigned int id);
	bool setuserareadata(unsigned int *data, unsigned int size);
	bool resetuserareadata(unsigned int fill);
	// The permitted start line and line count come from the two extraction range queries among the
	// numeric features.
	bool setextractionwriteparam(unsigned int *data, unsigned int size, unsigned int startline, unsigned int linecount);

	// Output connectors (connector c is IO line c + 1).
	bool getoutputtriggerkind(unsigned int &kind, unsigned int connector);
	bool setoutputtriggerkind(unsigned int kind, unsigned int connector);
	bool getsupportoutputtriggerkind(unsigned int &mask, unsigned int connector);
	bool getoutputtriggerbasesensor(unsigned int &code, unsigned int connector);
	bool setoutputtriggerbasesensor(unsigned int code, unsigned int connector);
	bool getsupportoutputtriggerbasesensor(unsigned int &mask, unsigned int connector);
	bool getoutputtriggerpolarity(unsigned int &code, unsigned int connector);
	bool setoutputtriggerpolarity(unsigned int code, unsigned int connector);
	bool getsupportoutputtriggerpolarity(unsigned int &mask, unsigned int connector);
	// Takes no connector, unlike the setter for a single one.
	bool setoutputtriggerpolarityall(unsigned int code);

	// Timers.
	bool getoutputtriggerdelay(double &value, unsigned int timer);
	// Timer registers are shared behind a selector, so the call names the timer it means instead
	// of relying on an earlier selection.
	bool setoutputtriggerdelay(double value, unsigned int timer);
	bool getsupportoutputtriggerdelay(double &min, double &max, double &step, double &def, unsigned int timer);
	bool getoutputtriggerperiod(double &value, unsigned int timer);
	bool setoutputtriggerperiod(double value, unsigned int timer);
	bool getsupportoutputtriggerperiod(double &min, double &max, double &step, double &def, unsigned int timer);
	bool getoutputtriggersource(unsigned int &code, unsigned int timer);
	// Alone among the timer setters it has a refresh argument.
	bool setoutputtriggersource(unsigned int code, unsigned int timer, int refresh);
	bool getsupportoutputtriggersource(unsigned int &mask, unsigned int timer);

	// Sub-units.
	bool getsubunitcontrol(unsigned int &code, unsigned int subunit);
	bool setsubunitcontrol(unsigned int code, unsigned int subunit);
	bool getsupportsubunitcontrol(unsigned int &mask, unsigned int subunit);
	bool get_numberof_enablesubunit(unsigned int &count);
	bool getsubunitlaserpower(double &value, unsigned int subunit);
	bool setsubunitlaserpower(double value, unsigned int subunit);
	bool getsupportsubunitlaserpower(double &min, double &max, double &step, double &def, unsigned int subunit);
	bool getsubunitpmtgain(double &value, unsigned int subunit);
	bool setsubunitpmtgain(double value, unsigned int subunit);
	bool getsupportsubunitpmtgain(double &min, double &max, double &step, double &def, unsigned int subunit);
	// The pinhole size can be read and queried for support but not set.
	bool getsubunitpinholesize(unsigned int &code, unsigned int subunit);
	bool getsupportsubunitpinholesize(unsigned int &mask, unsigned int subunit);
	// The sub-unit is a signed int here, whereas the other sub-unit accessors take it unsigned.
	bool get_dev_subunitstring(unsigned int *buffer, unsigned int size, unsigned int id, int subunit);

	// Composite features.
	bool gettriggerparam(unsigned int &code);
	bool settriggerparam(unsigned int code);
	bool getsupporttriggerparam(unsigned int &mask);
	// The command recorded in m_acquisition later tells refreshes whether acquisition runs. A
	// start that goes unrecorded would let them keep reading during it, and an unrecorded stop
	// would freeze the cache.
	bool acquisitioncommand(unsigned int code, int record);
	bool getsupportacquisitioncommand(unsigned int &mask);
	bool setfiretrigger(unsigned int timeout, unsigned int n);
	bool gettestpattern(unsigned int &code);
	bool settestpattern(unsigned int code);
	bool getsupporttestpattern(unsigned int &mask);
	bool getpixelformat(unsigned int &code);
	bool setpixelformat(unsigned int code);
	bool getsupportpixelformat(unsigned int &mask);
	// Coding and pixel size are offered as support masks only; the format itself is read and set
	// as one code.
	bool getsupportpixelcoding(unsigned int &mask);
	bool getsupportpixelsize(unsigned int &mask);
	bool getbinning(unsigned int &horizontal, unsigned int &vertical);
	// Horizontal comes first. The bring-up calls this after each format change with the two minima
	// and does not check the answer.
	bool setbinning(unsigned int horizontal, unsigned int vertical);
	// Two separate masks, so support in one direction says nothing about the other.
	bool getsupportbinning(unsigned int &horizontalmask, unsigned int &verticalmask);
	bool getdigitalbinning(unsigned int &horizontal, unsigned int &n);
	bool setdigitalbinning(unsigned int horizontal, unsigned int n);
	bool getsupportdigitalbinning(unsigned int &mask, unsigned int &n);
	bool getbgscontrol(unsigned int &code);
	// `wait` and `timeout` are separate arguments; the same pair appears in the setters for
	// shading and the user gain table below.
	bool setbgscontrol(unsigned int code, int wait, int timeout);
	bool getsupportbgscontrol(unsigned int &mask);
	bool getshccontrol(unsigned int &code);
	bool setshccontrol(unsigned int code, int wait, int timeout);
	bool getsupportshccontrol(unsigned int &mask);
	bool getusergaintablecontrol(unsigned int &code);
	bool setusergaintablecontrol(unsigned int code, int wait, int timeout);
	bool getsupportusergaintablecontrol(unsigned int &mask);
	// `count` is the number of points behind the pointer, each an x and y pair of words.
	bool setlutvalue(unsigned int page, unsigned int count, _LUTVALUE *points, int check);
	bool applylutcontrol(unsigned int code);
	bool applyrealtimegaincorrection(unsigned int code);

private:
	// iidc2maplock has the lock and unlock that std::lock_guard needs. Nested guards in one thread
	// only raise a depth count, so accessors may call one another freely.
	typedef std::lock_guard<iidc2maplock> maplock;

	// Typed descriptor of a register id; the table gives every id one class.
	template <class T>
	T *reg(uint32_t id) const
	{
		// An unchecked cast: T must match the kind the table gives this id, and the id must be
		// below IIDC2ID_COUNT. A null slot stays null.
		return static_cast<T *>(m_descriptors[id]);
	}

	// Const, so that reads can report through it; the error field is mutable for that reason.
	void record_error(int32_t grabresult, bool write) const;
	// Takes no lock itself. The refreshes call it while they hold the map.
	bool refresh_skipped(const iidc2reg *reg) const;
	// Expects a present descriptor with its address set and the lock held. Leave `count` and
	// `after` alone when it returns false.
	bool read_dimensions(iidc2reg *reg, uint32_t &count, uint64_t &after);
	// Fills m_directory without locking, so it may run only inside initialize_iidc2reg.
	void walk_directory();
	void create_descriptors();
	// Static and null-tolerant. The kind field must be intact, or the wrong class is deleted.
	static void delete_descriptor(iidc2reg *reg);
	bool apply_protocol(iidc2reg *reg, int timeout, bool refreshinterval);
	// The array bound is only a hint to readers; the parameter is a pointer and the caller must
	// supply four words.
	bool read_rectangle(iidc2reg_rect32 *reg, unsigned int v[4]) const;

	// Feature helpers over the code tables and the common shapes.
	bool code_get(uint32_t id, const IIDC2CODE *table, unsigned int &code);
	// The default timeout of -1 is the one the bring-up and refreshes pass for their own
	// transfers.
	bool code_set(uint32_t id, const IIDC2CODE *table, unsigned int code, int timeout = -1);
	bool code_support(uint32_t id, const IIDC2CODE *table, unsigned int &mask);
	bool num_get(uint32_t id, double &value);
	bool num_set(uint32_t id, double value, int timeout = -1);
	bool num_range(uint32_t id, double &min, double &max, double &step, double &def);
	bool num_writable(uint32_t id);
	bool array_set(uint32_t id, double value, unsigned int index, int refresh);
	bool array_range(uint32_t id, double &min, double &max, double &step, double &def, unsigned int index);
	// Turns per-dimension indices into one element number. In the layout the aint32 refresh uses,
	// counts 3 and 4 put indices 2 and 1 at element 9.
	bool array_index(uint32_t id, const unsigned int *index, unsigned int count, unsigned int &element) const;
	bool bit_get(uint32_t id, unsigned int bit, unsigned int &set);
	bool bit_set(uint32_t id, unsigned int bit, bool on);
	// Has two timeouts: one next to `wait`, and a separate one for the write.
	bool calibration_set(uint32_t id, const IIDC2CODE *table, unsigned int code, int wait, int timeout, int writetimeout);
	bool two_register_set(uint32_t expandedid, uint32_t sourceid, uint32_t expanded, uint32_t source, bool writesource);
	bool timer_select(uint32_t id, unsigned int timer);
	bool connector_select(uint32_t id, unsigned int connector);
	bool subunit_select(uint32_t id, unsigned int subunit);

	// Mutable because const queries lock too. Declared first, so it exists before the other
	// members and is destroyed after them.
	mutable iidc2maplock m_lock;
	// Not owned, but used from the constructor on, so it must outlive the map.
	grabbase3 *m_grabber;
	// Category bases, 0 for absent. The main directory can fill the entries from 0, and the vendor
	// directory writes those from 32 on.
	uint32_t m_directory[256];
	// Owned, indexed by register id rather than by table row. Ids without a usable row stay null.
	iidc2reg *m_descriptors[IIDC2ID_COUNT];
	// Starts at 0, as does the timer count.
	uint32_t m_connectorcount;
	uint32_t m_timercount;
	// Last acquisition command recorded; acquisition runs at 8, 9, 10, 16.
	uint32_t m_acquisition;
	// The three line-bundle fields start at 0 together.
	uint32_t m_linebundleemulation;
	uint32_t m_bundleheight;
	uint32_t m_bundlecount;
	// Bit 0 CoaXPress word order, bit 1 frame interval counts per line.
	uint32_t m_options;
	// Mutable, since a failing read in a const accessor has to leave its code here.
	mutable int32_t m_lasterror;
};
