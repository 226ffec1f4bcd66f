/*
 * Command objects of the gen-1 line-scan cameras (VEXOR).
 *
 * One object stands for one camera command: a two-letter mnemonic with
 * comma-separated decimal values ("ET2.400", "ME2,10,20,30,40"). It forms
 * the texts that set, query and report the command, judges the camera's
 * replies and keeps what is known of the command: present or not, the
 * accepted ranges or lists, the value last confirmed and the default.
 * Objects do no input or output; VEXOR_COMMAND owns one per command and the
 * view sends their texts.
 *
 * Every text is written whole into the caller's buffer or refused with
 * ZELOERR_INVALIDPARAM (stored values may come from camera reports, so no
 * text is assumed to fit); replies are read within their length.
 */
#pragma once

#include <stdint.h>

#include "array.h"
#include "cmdtype.h"

/* Command attributes: a setting or action, or an inquiry the camera answers to the bare mnemonic. */
enum : int32_t
{
	XCMDATTR_SET = 1,
	XCMDATTR_INQUIRY = 2,
};

/* First flag byte. */
enum : uint8_t
{
	XCMD_SUPPORTED = 0x01, // the connected camera has the command
	XCMD_RANGED = 0x02,    // a range or list of accepted values is recorded
};

/* Second flag byte. */
enum : uint8_t
{
	XCMD2_ATTR400 = 0x02, // the view turns it into the property attribute 0x400
	XCMD2_STACKED = 0x08, // the view recorded a setting sent before the next capture
};

/* The reply character of a refusal. */
constexpr char XCMD_NAK = 0x15;

/* The accepted-value rule of one integer value (min, max, step). */
int xcommand_accepts(int32_t min, int32_t max, int32_t step, int32_t v);
/* The rule of the checks of several values at once: min and max whatever the step. */
int xcommand_accepts_multi(int32_t min, int32_t max, int32_t step, int32_t v);

class xcommand
{
public:
	xcommand(cmdtype type, int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	virtual ~xcommand();

	xcommand(const xcommand &) = delete;
	xcommand &operator=(const xcommand &) = delete;

	/* The text that reports the stored value; its length, 1 for none, or ZELOERR_INVALIDPARAM. */
	virtual int get_reply_text(char *buffer, int size) const = 0;
	/* The query text and its length; 0 when the command cannot be queried, ZELOERR_INVALIDPARAM when it does not fit. */
	virtual int get_query_text(char *buffer, int size) const;
	/* ZELOERR_WRONGHANDSHAKE for a reply that begins with NAK, else 1. */
	virtual int check_response(const char *reply);
	virtual int set_timeout(int timeout);
	virtual int get_timeout() const;
	/* Takes the reply to a query (at most length characters of a terminated text); 1 or a negative code. */
	virtual int interpret_response(const char *reply, int length);

	/* Present: either support bit. */
	int is_present() const { return (flags & (XCMD_SUPPORTED | XCMD_RANGED)) != 0; }
	int is_supported() const { return (flags & XCMD_SUPPORTED) != 0; }
	void set_supported() { flags |= XCMD_SUPPORTED | XCMD_RANGED; }
	void clear_supported() { flags &= (uint8_t) ~(XCMD_SUPPORTED | XCMD_RANGED); }
	cmdtype get_type() const { return type; }
	const char *get_mnemonic() const { return mnemonic; }

	uint8_t flags;
	uint8_t flags2;
	cmdtype type;
	int32_t attr;
	const char *mnemonic;
	const char *suffix;
	int32_t mnemonic_length;
	int32_t suffix_length;
	int32_t timeout; // hundredths of a second
	int32_t tries;
	int32_t reserved[2];

protected:
	/* "%s%s": mnemonic and suffix. */
	int put_bare(char *buffer, int size) const;
};

/* A command without values; keeps the last reply text. */
class cmd_xnoparam : public xcommand
{
public:
	cmd_xnoparam(int32_t attr, int reserved, int size, const char *mnemonic, const char *suffix);
	~cmd_xnoparam() override;

	int get_reply_text(char *buffer, int size) const override;
	int get_query_text(char *buffer, int size) const override;
	int check_response(const char *reply) override;
	int interpret_response(const char *reply, int length) override;
	virtual int get_submit_text(char *buffer, int size) const;

	const char *get_cameravalue() const { return replybuffer; }
	/* Copies a text into the reply buffer (cut to the buffer). */
	void set_text(const char *text);
	int get_buffersize() const { return buffersize; }

private:
	/* Keeps a reply that is shorter than the buffer; a longer one leaves the text unchanged. */
	void keep(const char *reply, int n);

	char *replybuffer;
	int32_t buffersize;
};

class cmd_xlong1 : public xcommand
{
public:
	cmd_xlong1(int32_t attr, int reserved, const char *mnemonic, const char *suffix);

	int get_reply_text(char *buffer, int size) const override;
	virtual int get_submit_text(char *buffer, int size, int v) const;

	int32_t get_value() const { return value; }
	void set_value(int v) { value = v; }
	int32_t get_defaultvalue() const { return valuedefault; }
	void set_defaultvalue(int v) { valuedefault = v; }
	void support_range(int min, int max, int step);
	void support_range(int min, int max, int step, int valuedefault);
	int get_support_range(int32_t &min, int32_t &max, int32_t &step) const;
	int is_support(int v) const;

private:
	int32_t value, valuedefault;
	int32_t min, max, step;
};

/* Two, three or four integer values, each with its own range. */
template <int N>
class cmd_xlongn : public xcommand
{
public:
	cmd_xlongn(cmdtype type, int32_t attr, int reserved, const char *mnemonic, const char *suffix);

	int get_reply_text(char *buffer, int size) const override;

	int32_t get_value(int i) const { return in(i) ? values[i] : 0; }
	void set_value(int i, int v)
	{
		if (in(i))
			values[i] = v;
	}
	int32_t get_defaultvalue(int i) const { return in(i) ? defaults[i] : 0; }
	void set_defaultvalue(int i, int v)
	{
		if (in(i))
			defaults[i] = v;
	}
	void support_range(int i, int min, int max, int step);
	void support_range(int i, int min, int max, int step, int valuedefault);
	int get_support_range(int i, int32_t &min, int32_t &max, int32_t &step) const;
	int is_support(int i, int v) const;

protected:
	static bool in(int i) { return i >= 0 && i < N; }
	/* The submit text of these values. */
	int put_values(char *buffer, int size, const int32_t *v) const;
	/* Every value by the multi-value rule. */
	int accepts_all(const int32_t *v) const;

	int32_t values[N];
	int32_t defaults[N];
	int32_t mins[N], maxs[N], steps[N];
};

class cmd_xlong2 : public cmd_xlongn<2>
{
public:
	cmd_xlong2(int32_t attr, int reserved, const char *mnemonic, const char *suffix);

	virtual int get_submit_text(char *buffer, int size, int a, int b) const;
	virtual int is_support(int a, int b) const;
	using cmd_xlongn<2>::is_support;

	void set_value2(int a, int b)
	{
		values[0] = a;
		values[1] = b;
	}
	/* Records a list of accepted values for value i (null: only the support bits). */
	void support_modearray(int i, const array_long *list);
	/* The values first and following up to a 0 that ends the list; the default is left alone. */
	void support_mode(int i, int first, ...);
	const array_long *get_support_array(int i) const { return in(i) ? &lists[i] : nullptr; }
	int is_listed() const { return listflag; }

private:
	void insert(int i, int v);

	array_long lists[2];
	int32_t listflag;
};

class cmd_xlong3 : public cmd_xlongn<3>
{
public:
	cmd_xlong3(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	virtual int get_submit_text(char *buffer, int size, int a, int b, int c) const;
	int is_support(int a, int b, int c) const;
	using cmd_xlongn<3>::is_support;
	void set_value3(int a, int b, int c)
	{
		values[0] = a;
		values[1] = b;
		values[2] = c;
	}
};

class cmd_xlong4 : public cmd_xlongn<4>
{
public:
	cmd_xlong4(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	virtual int get_submit_text(char *buffer, int size, int a, int b, int c, int d) const;
	int is_support(int a, int b, int c, int d) const;
	using cmd_xlongn<4>::is_support;
	void set_value4(int a, int b, int c, int d)
	{
		values[0] = a;
		values[1] = b;
		values[2] = c;
		values[3] = d;
	}
};

/* Binning: two values that may have to be equal. */
class cmd_xBG : public cmd_xlong2
{
public:
	cmd_xBG(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	int is_support(int a, int b) const override;
	using cmd_xlong2::is_support;
	int32_t same_values;
};

/*
 * The real-valued commands. A range whose ends have different signs is
 * left unchanged: the sign of a camera value carries a mode.
 */
class xcommand_real : public xcommand
{
public:
	xcommand_real(cmdtype type, int32_t attr, int reserved, const char *mnemonic, const char *suffix, int decimals);

	double get_value() const { return value; }
	double get_defaultvalue() const { return valuedefault; }
	/* Stores the value as the camera reads it back; the stored value. */
	virtual double set_value(double x);
	virtual double set_defaultvalue(double x);
	virtual void support_range(double min, double max, double step);
	virtual void support_range(double min, double max, double step, double valuedefault);
	int get_support_range(double &min, double &max, double &step) const;
	virtual int is_support(double x) const;

protected:
	/* Both ends not negative or both negative: stores the magnitudes (the smaller as min). */
	void signed_range(double min, double max, double step);

	int32_t decimals;
	double value, valuedefault;
	double min, max, step;
};

class cmd_xreal_1 : public xcommand_real
{
public:
	cmd_xreal_1(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	int get_reply_text(char *buffer, int size) const override;
	virtual int get_submit_text(char *buffer, int size, double x) const;
	void support_range(double min, double max, double step) override;
	using xcommand_real::support_range;
};

class cmd_xreal_3 : public xcommand_real
{
public:
	cmd_xreal_3(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	int get_reply_text(char *buffer, int size) const override;
	virtual int get_submit_text(char *buffer, int size, double x) const;
};

/* Line rate "SS": the sign of the value carries the mode (1 negative, 2 zero). */
class cmd_xSS : public xcommand_real
{
public:
	cmd_xSS(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	int get_reply_text(char *buffer, int size) const override;
	virtual int get_submit_text(char *buffer, int size, int mode, double x) const;
	int is_support(double x) const override;
	int get_mode() const { return mode; }
	void set_mode(int m) { mode = m; }
	void set_mode_value(int m, double x)
	{
		mode = m;
		set_value(x);
	}

protected:
	int32_t mode;
};

/* Exposure "ET": seconds in the object, milliseconds on the line, the mode in the sign. */
class cmd_xET : public cmd_xSS
{
public:
	cmd_xET(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	int get_reply_text(char *buffer, int size) const override;
	int get_submit_text(char *buffer, int size, int mode, double seconds) const override;
	double set_value(double seconds) override;
	double set_defaultvalue(double seconds) override;
	/* The stored value clamped into the range. */
	double get_value() const;
	int32_t range_binning;
};

/* Line speed "LS": the sign carries the mode (0 positive, 1 negative, others zero). */
class cmd_xLS : public xcommand_real
{
public:
	cmd_xLS(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	int get_reply_text(char *buffer, int size) const override;
	virtual int get_submit_text(char *buffer, int size, int mode, double x) const;
	double set_value(double x) override;
	double set_defaultvalue(double x) override;
	void support_range(double min, double max, double step) override;
	void support_range(double min, double max, double step, double valuedefault) override;
	int is_support(double x) const override;
	int get_mode() const { return mode; }
	void set_mode(int m) { mode = m; }
	void set_mode_value(int m, double x)
	{
		mode = m;
		value = x;
	}
	int is_support_mode(int m) const { return xcommand_accepts(modemin, modemax, modestep, m); }

private:
	int32_t mode;
	int32_t modemin, modemax, modestep;
};

/* An integer and a real ("CW"). */
class cmd_xlongreal : public xcommand
{
public:
	cmd_xlongreal(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	int get_reply_text(char *buffer, int size) const override;
	virtual int get_submit_text(char *buffer, int size, int v, double x) const;

	void set_ivalue(int v) { ivalue = v; }
	void set_ivaluedefault(int v) { idefault = v; }
	double set_fvalue(double x);
	double set_fvaluedefault(double x);
	void set_value(int v, double x)
	{
		ivalue = v;
		set_fvalue(x);
	}
	int32_t get_ivalue() const { return ivalue; }
	double get_fvalue() const { return fvalue; }
	void support_lrange(int min, int max, int step);
	void support_lrange(int min, int max, int step, int valuedefault);
	int get_support_lrange(int32_t &min, int32_t &max, int32_t &step) const;
	void support_drange(double min, double max, double step);
	void support_drange(double min, double max, double step, double valuedefault);
	int get_support_drange(double &min, double &max, double &step) const;
	int is_support_long(int v) const;
	int is_support_double(double x) const;
	int is_support(int v, double x) const { return is_support_long(v) && is_support_double(x); }

private:
	int32_t ivalue, idefault;
	double fvalue, fdefault;
	int32_t imin, imax, istep;
	double dmin, dmax, dstep;
};

/* Up to four pixel regions (start, end): "ME", "OE", "ES". */
class cmd_xrangearray : public xcommand
{
public:
	enum
	{
		RANGES = 4
	};
	cmd_xrangearray(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	~cmd_xrangearray() override;

	int get_reply_text(char *buffer, int size) const override;
	virtual int get_submit_text(char *buffer, int size, int count, const int32_t *starts, const int32_t *ends) const;

	int get_count() const { return count; }
	int get_range_value(int index, int32_t &start, int32_t &end) const;
	int get_range_value(int32_t *starts, int32_t *ends) const;
	void set_range_value(int index, int start, int end);
	void set_range_value(const int32_t *starts, const int32_t *ends);
	/* Stores a count of 0 to 4 with its ranges; other counts are refused (0). */
	int set_value(int count, const int32_t *starts, const int32_t *ends);
	void support_index_range(int min, int max, int step);
	int get_support_index_range(int32_t &min, int32_t &max, int32_t &step) const;
	int is_support_index(int count) const;
	void support_position_range(int min, int max, int step);
	int get_support_position_range(int32_t &min, int32_t &max, int32_t &step) const;
	int is_support_position(int position) const;
	int is_support(int count, const int32_t *starts, const int32_t *ends) const;
	/* 0 when the ranges equal the stored ones (nothing to send), else 1. */
	int check_submit(int count, const int32_t *starts, const int32_t *ends) const;

private:
	int32_t count;
	int32_t *starts;
	int32_t *ends;
	int32_t countmin, countmax, countstep;
	int32_t posmin, posmax, posstep;
};

/* Shading target "CM": a mode 0 to 3, or a level sent in mode 3. */
class cmd_xCM : public xcommand
{
public:
	cmd_xCM(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	int get_reply_text(char *buffer, int size) const override;
	virtual int get_submit_text(char *buffer, int size, int mode, int value) const;

	int32_t get_mode() const { return mode; }
	int32_t get_value() const { return value; }
	void set_mode(int m) { mode = m; }
	void set_value(int v) { value = v; }
	void set_mode_value(int m, int v)
	{
		mode = m;
		value = v;
	}
	void support_mode_range(int min, int max, int step);
	int get_support_mode_range(int32_t &min, int32_t &max, int32_t &step) const;
	int is_support_mode(int m) const;
	void support_value_range(int min, int max, int step);
	int get_support_value_range(int32_t &min, int32_t &max, int32_t &step) const;
	int is_support_value(int v) const;
	int is_support(int m, int v) const { return is_support_mode(m) || is_support_value(v); }

private:
	int32_t mode, value;
	int32_t modemin, modemax, modestep;
	int32_t valuemin, valuemax, valuestep;
};

/* Camera status "SR": a code 0 to 32. */
class cmd_xSR : public xcommand
{
public:
	cmd_xSR(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	int get_reply_text(char *buffer, int size) const override;
	virtual int get_submit_text(char *buffer, int size, int ignored = 0) const;
	/* The reply as a number 0 to 32; anything else is ZELOERR_INVALIDPARAM and leaves the status. */
	int interpret_response(const char *reply, int length) override;
	int32_t get_value() const { return status; }
	int get_support_range(int32_t &min_, int32_t &max_, int32_t &step_) const
	{
		min_ = min;
		max_ = max;
		step_ = step;
		return 1;
	}

private:
	int32_t status;
	int32_t min, max, step;
};

/* Test pattern "TP": output flag, polarity, kind and one data value per kind (0, 1, 2, 3, 8). */
class cmd_xTP : public xcommand
{
public:
	enum
	{
		KINDS = 5
	};
	cmd_xTP(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	int get_reply_text(char *buffer, int size) const override;
	virtual int get_submit_text(char *buffer, int size, int outflag, int polarity, int kind, int data) const;

	/* The data index of a kind; 0 (and index untouched) for a kind without one. */
	static int get_dataarray_num(int kind, int &index);
	int get_dataarray_num() const;
	int set_value(int outflag, int polarity, int kind, int data);
	void set_value(int field, int v);
	int32_t get_value(int field) const;
	int set_datavalue(int kind, int v);
	void set_datavalue(int v);
	int get_datavalue(int kind, int32_t &v) const;
	int32_t get_datavalue() const;
	void support_range_outputflag(int min, int max, int step);
	void support_range_polarity(int min, int max, int step);
	void support_range_kind(const int kinds[KINDS]);
	int support_range_data(int kind, int min, int max, int step);
	int get_support_range_outputflag(int32_t &min, int32_t &max, int32_t &step) const;
	int get_support_range_polarity(int32_t &min, int32_t &max, int32_t &step) const;
	int get_support_range_data(int kind, int32_t &min, int32_t &max, int32_t &step) const;
	int get_support_range_data(int32_t &min, int32_t &max, int32_t &step) const;
	int is_support(int field, int v) const;
	int is_support(int outflag, int polarity, int kind, int data) const;
	int32_t get_defaultvalue(int field) const;
	void set_defaultvalue(int field, int v);
	void set_defaultvalue(int a, int b, int c, int d);

private:
	int is_kind(int kind) const;

	int32_t outflag, polarity, kind;
	int32_t data[KINDS];
	int32_t defaults[4];
	int32_t outmin, outmax, outstep;
	int32_t polmin, polmax, polstep;
	int32_t kinds[KINDS];
	int32_t datamin[KINDS], datamax[KINDS], datastep[KINDS];
};

/* Sensor output mode "GM": a code from the model's list. */
class cmd_xGM : public xcommand
{
public:
	cmd_xGM(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	int get_reply_text(char *buffer, int size) const override;
	virtual int get_submit_text(char *buffer, int size, int v) const;
	int32_t get_value() const { return value; }
	void set_value(int v) { value = v; }
	int32_t get_valuedefault() const { return valuedefault; }
	void set_defaultvalue(int v) { valuedefault = v; }
	void support_range(const array_long &list);
	void support_range(const array_long &list, int valuedefault);
	int is_support(int v) const { return list.contains(v); }
	const array_long &get_support_array() const { return list; }

private:
	int32_t value, valuedefault;
	array_long list;
};

/* Gain table "GL": one or two entries per tap, read from a comma-separated reply. */
class cmd_xGL : public xcommand
{
public:
	/* The most taps a table is made for; a larger count from a camera report is not taken. */
	enum
	{
		MAXTAPS = 4096
	};
	cmd_xGL(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	~cmd_xGL() override;
	int get_reply_text(char *buffer, int size) const override;
	int get_query_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	/* There is nothing to set: writes nothing, 0. */
	virtual int get_submit_text(char *buffer, int size) const;

	void set_numberof_tap(int taps, int dual);
	int get_gaintable_index(int tap, int second) const;
	int get_tapcount() const { return taps; }

private:
	int32_t taps;
	int32_t dual;
	int32_t *table;
};

/* Camera information "?CAI <letter>": T type, I bits, H pixels, V lines, B binning factors. */
class cmd_xCAI : public xcommand
{
public:
	cmd_xCAI(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	int get_reply_text(char *buffer, int size) const override;
	int get_query_text(char *buffer, int size) const override;
	int interpret_response(const char *reply, int length) override;
	virtual int get_submit_text(char *buffer, int size, char letter) const;

	char get_value() const { return letter; }
	void set_value(char c) { letter = c; }
	void support_range(const char *letters);
	void support_range(const array_long &letters);
	int is_support(char c) const { return letters.contains((unsigned char)c); }
	/* Sums the comma-separated factors of the binning text into binning_mask; the last factor. */
	int interpret_supportbinning();

	int32_t get_I() const { return value_I; }
	int32_t get_H() const { return value_H; }
	int32_t get_V() const { return value_V; }
	const char *get_model() const { return model; }
	const char *get_binning() const { return binning; }
	int32_t get_binning_mask() const { return binning_mask; }
	const char *get_reply() const { return replybuffer; }

private:
	char letter;
	char replybuffer[128];
	int32_t value_I, value_H, value_V;
	char model[64];
	char binning[64];
	int32_t binning_mask;
	array_long letters;
};

/* Sensor segment values "PS", "PL", "PY": one value per segment 0 to 7, asked by target index. */
class cmd_xZigzag : public xcommand
{
public:
	enum
	{
		SEGMENTS = 8
	};
	cmd_xZigzag(int32_t attr, int reserved, const char *mnemonic, const char *suffix);
	int get_reply_text(char *buffer, int size) const override;
	/* mnemonic, target index, suffix; 1 or ZELOERR_INVALIDPARAM. */
	int get_query_text(char *buffer, int size) const override;
	/* A reply starting with a digit is the target segment's value; ZELOERR_INVALIDPARAM without a valid target. */
	int interpret_response(const char *reply, int length) override;
	virtual int get_submit_text(char *buffer, int size, int v) const;

	/* Segments 0 to 7; another index is refused (0) and the target kept. */
	int set_targetindex(int i);
	int get_targetindex() const { return target; }
	void support_range(int min, int max, int step);
	int get_support_range(int32_t &min, int32_t &max, int32_t &step) const;
	/* The value read for a segment, -1 when none. */
	int32_t get_value(int i) const;
	/* Records a segment's value as if the camera had reported it. */
	void set_value(int i, int v)
	{
		if (i >= 0 && i < SEGMENTS)
			values[i] = v, readflags[i] = 1;
	}
	int is_support(int v) const;

private:
	int32_t target;
	char replybuffer[128];
	int32_t readflags[SEGMENTS];
	int32_t values[SEGMENTS];
	int32_t min, max, step;
};
