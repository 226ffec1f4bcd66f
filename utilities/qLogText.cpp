// Text log lines: start and finish lines, formatted output with an optional
// local time stamp, and a quoted dump of raw bytes.
#include "qLogText.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "syncMutex.h"

namespace {

// Builds log text in fixed stack buffers and passes it to qLog::write(). start() opens the file
// and writes the opening line, and finish() writes the closing line and closes the file. The
// output calls in between do nothing unless the file is open, even when a cache is in use.
int timetext(char *buf, size_t size)
{
	time_t now = time(nullptr);
	struct tm t;
	localtime_r(&now, &t);
	return snprintf(buf, size, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
			t.tm_hour, t.tm_min, t.tm_sec);
}

// Appends to a fixed line buffer; what does not fit is cut.
void add(char *buf, size_t size, size_t &len, const char *s)
{
	// Needs len < size on entry. One byte stays reserved for the terminator: with size 1024 and
	// len 1020, a ten-character string is cut to three.
	size_t n = strlen(s);
	if (len + n >= size)
		n = size - 1 - len;
	memcpy(buf + len, s, n);
	len += n;
	buf[len] = 0;
}

} // namespace

// Without threadsafe the mutex stays null, and the callers that test it skip locking.
qLogText::qLogText(int threadsafe)
	: flags(FLAG_APPEND), m_mutex(nullptr)
{
	if (threadsafe) {
		m_mutex = new syncMutex;
		m_mutex->create();
	}
}

qLogText::~qLogText()
{
	delete m_mutex;
}

// Takes no lock itself, as start() and finish() already hold the mutex around it. A null format
// leaves just the lead and the optional time.
void qLogText::line(const char *lead, const char *format, va_list args)
{
	char buf[1024];
	size_t len = 0;
	buf[0] = 0;
	add(buf, sizeof(buf), len, lead);
	if (format) {
		// vsnprintf returns the length the full text would have had, so it is clamped to what was
		// stored. After the 15-character start lead 1009 bytes remain, and a 2000-character text
		// adds 1008.
		int n = vsnprintf(buf + len, sizeof(buf) - len, format, args);
		if (n > 0)
			len += static_cast<size_t>(n) < sizeof(buf) - len ? static_cast<size_t>(n) : sizeof(buf) - len - 1;
	}
	if (flags & FLAG_TIMESTAMP) {
		char t[64];
		timetext(t, sizeof(t));
		add(buf, sizeof(buf), len, " at ");
		add(buf, sizeof(buf), len, t);
	}
	// The line end always fits: cut the text to make room for it.
	if (len > sizeof(buf) - 3)
		len = sizeof(buf) - 3;
	buf[len++] = '\r';
	buf[len++] = '\n';
	write(buf, static_cast<int>(len));
}

int qLogText::start(const char *path, const char *format, ...)
{
	// Without FLAG_APPEND an existing file is truncated here.
	if (!create(path, flags & FLAG_APPEND))
		return 0;
	if (m_mutex)
		m_mutex->lock();
	va_list args;
	va_start(args, format);
	line("/// start ---- ", format, args);
	va_end(args);
	if (m_mutex)
		m_mutex->unlock();
	return 1;
}

void qLogText::finish(const char *format, ...)
{
	if (!is_file_open())
		return;
	if (m_mutex)
		m_mutex->lock();
	va_list args;
	va_start(args, format);
	line("/// finish --- ", format, args);
	va_end(args);
	// Closing also flushes cached text, so it stays under the mutex and after the finish line has
	// been written.
	close();
	if (m_mutex)
		m_mutex->unlock();
}

void qLogText::output(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	outputv(format, args);
	va_end(args);
}

// Adds no line end, unlike line(); the format must carry its own.
void qLogText::outputv(const char *format, va_list args)
{
	if (!format || !is_file_open())
		return;
	if (m_mutex)
		m_mutex->lock();
	char buf[1024];
	size_t len = 0;
	if (flags & FLAG_TIMESTAMP) {
		timetext(buf, sizeof(buf));
		len = strlen(buf);
		add(buf, sizeof(buf), len, ": ");
	}
	int n = vsnprintf(buf + len, sizeof(buf) - len, format, args);
	if (n > 0)
		len += static_cast<size_t>(n) < sizeof(buf) - len ? static_cast<size_t>(n) : sizeof(buf) - len - 1;
	write(buf, static_cast<int>(len));
	if (m_mutex)
		m_mutex->unlock();
}

void qLogText::output_text(const char *text)
{
	if (!text || !is_file_open())
		return;
	write(text, static_cast<int>(strlen(text)));
}

void qLogText::output_text(const char *data, int bytes)
{
	if (!data || bytes <= 0 || !is_file_open())
		return;
	write(data, bytes);
}

// Printable runs go out in quotes and other bytes as tokens, separated by spaces: the bytes 41 42
// 00 0A become "AB" \0 LF.
void qLogText::output_text_quoted(const char *data, int bytes)
{
	if (!data || bytes < 1 || !is_file_open())
		return;
	char buf[512];
	size_t len = 0;
	auto put = [&](const char *s, size_t n) {
		// Pieces are gathered to save writes, and the buffer is emptied before one that would not
		// fit. The longest piece is four characters, so it fits an empty buffer.
		if (len + n > sizeof(buf)) {
			write(buf, static_cast<int>(len));
			len = 0;
		}
		memcpy(buf + len, s, n);
		len += n;
	};
	int i = 0;
	bool first = true;
	while (i < bytes) {
		if (!first)
			put(" ", 1);
		first = false;
		const unsigned char c = static_cast<unsigned char>(data[i]);
		if (c >= 0x20 && c <= 0x7E) {
			put("\"", 1);
			while (i < bytes && static_cast<unsigned char>(data[i]) >= 0x20 &&
			       static_cast<unsigned char>(data[i]) <= 0x7E) {
				put(&data[i], 1);
				i++;
			}
			put("\"", 1);
			// The inner loop has already moved i past the run, so the token step must be skipped.
			continue;
		}
		char token[8];
		if (c == 0)
			strcpy(token, "\\0");
		else if (c == 0x09)
			strcpy(token, "TAB");
		else if (c == 0x0A)
			strcpy(token, "LF");
		else if (c == 0x0D)
			strcpy(token, "CR");
		else
			snprintf(token, sizeof(token), "\\x%02X", c);
		put(token, strlen(token));
		i++;
	}
	if (len)
		write(buf, static_cast<int>(len));
}
