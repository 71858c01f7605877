#pragma once
// Fades a PCM wave file in and out into a new file; TFaderProccess does it on a thread of its
// own and swaps the file name. Chunks other than "data" are copied unchanged.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

struct TWaveHeader {
    char RiffId[4] = {};
    uint32_t RiffSize = 0;
    char WaveId[4] = {};
    char FmtId[4] = {};
    uint32_t FmtSize = 0;
    uint16_t AudioFormat = 0;
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    uint32_t ByteRate = 0;
    uint16_t BlockAlign = 0;
    uint16_t BitsPerSample = 0;
};

class TWaveFader {
public:
    enum TResult {
        wfOk = 0,
        wfNotWholeFrames = -1, // the data is not a whole number of sample frames
        wfSampleSize = -2,     // samples of neither 8 nor 16 bits
        wfUnreadable = -3,     // no such file, not a wave, or no "data" chunk
        wfChannels = -4,       // no channels
        wfWriteFailed = -5,
    };
    // Fade-in and fade-out in ms, each at least one sample; when together longer than the
    // sound, each takes half of it. 8-bit samples are unsigned, every channel is faded.
    int run(const std::string &sInFileName, const std::string &sOutFileName, int iUpTimeMs,
            int iDownTimeMs);
    int64_t getFileSize() const { return FFileSize; }
    const TWaveHeader &getWaveHeader() const { return FHeader; }

private:
    TWaveHeader FHeader;
    int64_t FFileSize = 0;
};

// Fades AudioFile (a ".wav") on its own thread; on success the faded file replaces it under
// AudioFile + ".temp.wav". A failure leaves the unfaded file in use.
class TFaderProccess {
public:
    TFaderProccess(std::string File, int Up, int Down);
    ~TFaderProccess();
    void WaitFor();
    const std::string &AudioFile() const { return FAudioFile; } // after WaitFor
    bool isBusy() const { return FBusy.load(); }

    const int FaderUp;
    const int FaderDown;

private:
    void Execute();
    std::string FAudioFile;
    std::atomic<bool> FBusy{true};
    std::thread FThread;
};
