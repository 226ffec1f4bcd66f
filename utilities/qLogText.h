// Text log: start and finish lines, formatted output with an optional time
// stamp, and a quoted dump of raw bytes.
#pragma once

#include <stdarg.h>

#include "qLog.h"

class syncMutex;

class qLogText : public qLog
{
public:
	enum {
		FLAG_TIMESTAMP = 0x1,
		FLAG_APPEND = 0x2,
	};

	explicit qLogText(int threadsafe = 0);
	~qLogText() override;

	int start(const char *path, const char *format = nullptr, ...) __attribute__((format(printf, 3, 4)));
	void finish(const char *format = nullptr, ...) __attribute__((format(printf, 2, 3)));
	void output(const char *format, ...) __attribute__((format(printf, 2, 3)));
	void outputv(const char *format, va_list args);
	void output_text(const char *text);
	void output_text(const char *data, int bytes);
	void output_text_quoted(const char *data, int bytes);

	int flags;

private:
	void line(const char *lead, const char *format, va_list args);
	syncMutex *m_mutex;
};
