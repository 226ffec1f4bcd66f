// Owned, zeroed byte buffer that is reused when large enough.
#pragma once

class qBuffer
{
public:
	qBuffer();
	explicit qBuffer(int n);
	~qBuffer();

	qBuffer(const qBuffer &) = delete;
	qBuffer &operator=(const qBuffer &) = delete;

	void *alloc(unsigned n);
	void *get() const { return m_data; }
	int size() const { return m_size; }

private:
	unsigned char *m_data;
	int m_size;
};
