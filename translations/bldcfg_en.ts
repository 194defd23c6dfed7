<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>OperatorText</name>
    <message>
        <source>通信超时</source>
        <translation>Communication timeout</translation>
    </message>
    <message>
        <source>接收校验错</source>
        <translation>Reply CRC error</translation>
    </message>
    <message>
        <source>返回帧格式错误!</source>
        <translation>Bad reply frame!</translation>
    </message>
    <message>
        <source>通信超时
未收到驱动器应答。是否自动搜索波特率和终端号?</source>
        <translation>Communication timeout
No reply from the driver. Search for its baud rate and address?</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请按&quot;软件禁能&quot;停机后再保存EEPROM</source>
        <translation>Press &quot;Disable drive&quot; to stop the drive before saving to EEPROM</translation>
    </message>
    <message>
        <source>未找到驱动器。波特率和终端号未改变。</source>
        <translation>No driver found. Baud rate and address are unchanged.</translation>
    </message>
    <message>
        <source>搜索中断，未找到驱动器。波特率和终端号未改变。</source>
        <translation>Search stopped, no driver found. Baud rate and address are unchanged.</translation>
    </message>
    <message>
        <source>输入值超出范围(0 ~ %1)</source>
        <translation>Value out of range (0 ~ %1)</translation>
    </message>
    <message>
        <source>无法打开文件</source>
        <translation>Cannot open the file</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>文件长度不是64字节</source>
        <translation>The file is not 64 bytes long</translation>
    </message>
    <message>
        <source>上传校验失败:</source>
        <translation>Upload check failed:</translation>
    </message>
    <message>
        <source>%1: 写入 %2, 读回 %3</source>
        <translation>%1: wrote %2, read back %3</translation>
    </message>
    <message>
        <source>参数文件装载失败: %1</source>
        <translation>Cannot load the parameter file: %1</translation>
    </message>
    <message>
        <source>参数文件保存失败: %1</source>
        <translation>Cannot save the parameter file: %1</translation>
    </message>
    <message>
        <source> 直流无刷驱动器配置软件 TORVA--Zorvel_%1</source>
        <translation> BLDC Driver Configurator TORVA--Zorvel_%1</translation>
    </message>
    <message>
        <source>最大保护电流10A</source>
        <translation>Maximum protection current: 10 A</translation>
    </message>
    <message>
        <source>最大保护电流20A</source>
        <translation>Maximum protection current: 20 A</translation>
    </message>
    <message>
        <source>1对极</source>
        <translation>1 pair</translation>
    </message>
    <message>
        <source>2对极</source>
        <translation>2 pairs</translation>
    </message>
    <message>
        <source>4对极</source>
        <translation>4 pairs</translation>
    </message>
    <message>
        <source>5对极</source>
        <translation>5 pairs</translation>
    </message>
    <message>
        <source>8对极</source>
        <translation>8 pairs</translation>
    </message>
    <message>
        <source>10对极</source>
        <translation>10 pairs</translation>
    </message>
    <message>
        <source>模拟输入</source>
        <translation>Analog input</translation>
    </message>
    <message>
        <source>PWM输入</source>
        <translation>PWM input</translation>
    </message>
    <message>
        <source>内部给定</source>
        <translation>Internal</translation>
    </message>
    <message>
        <source>多段速模式一</source>
        <translation>Multi-speed 1</translation>
    </message>
    <message>
        <source>多段速模式二</source>
        <translation>Multi-speed 2</translation>
    </message>
    <message>
        <source>低电平有效</source>
        <translation>Active low</translation>
    </message>
    <message>
        <source>高电平有效</source>
        <translation>Active high</translation>
    </message>
    <message>
        <source>高电平刹车</source>
        <translation>High = brake</translation>
    </message>
    <message>
        <source>低电平刹车</source>
        <translation>Low = brake</translation>
    </message>
    <message>
        <source>低电平正转</source>
        <translation>Low = FWD</translation>
    </message>
    <message>
        <source>高电平正转</source>
        <translation>High = FWD</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>限流增益:</source>
        <translation>Limit gain:</translation>
    </message>
    <message>
        <source>电流限制:</source>
        <translation>Current limit:</translation>
    </message>
    <message>
        <source>过流时间:</source>
        <translation>OC time:</translation>
    </message>
    <message>
        <source>ADC偏置：</source>
        <translation>ADC offset:</translation>
    </message>
    <message>
        <source>电源电压：</source>
        <translation>Bus voltage:</translation>
    </message>
    <message>
        <source>速度比例:</source>
        <translation>Speed Kp:</translation>
    </message>
    <message>
        <source>速度积分:</source>
        <translation>Speed Ki:</translation>
    </message>
    <message>
        <source>给定速度：</source>
        <translation>Speed cmd:</translation>
    </message>
    <message>
        <source>反馈速度：</source>
        <translation>Speed fbk:</translation>
    </message>
    <message>
        <source>霍尔信号:</source>
        <translation>Hall signals:</translation>
    </message>
    <message>
        <source>使能信号:</source>
        <translation>Enable:</translation>
    </message>
    <message>
        <source>刹车信号:</source>
        <translation>Brake:</translation>
    </message>
    <message>
        <source>方向信号:</source>
        <translation>Direction:</translation>
    </message>
    <message>
        <source>多段速输入:</source>
        <translation>Speed inputs:</translation>
    </message>
    <message>
        <source>短路：</source>
        <translation>Short circuit:</translation>
    </message>
    <message>
        <source>霍尔值异常：</source>
        <translation>Hall value fault:</translation>
    </message>
    <message>
        <source>霍尔相位异常：</source>
        <translation>Hall phase fault:</translation>
    </message>
    <message>
        <source>过流：</source>
        <translation>Overcurrent:</translation>
    </message>
    <message>
        <source>母线电压过低：</source>
        <translation>Bus undervoltage:</translation>
    </message>
    <message>
        <source>母线电压过高：</source>
        <translation>Bus overvoltage:</translation>
    </message>
    <message>
        <source>软件禁能：</source>
        <translation>Software disable:</translation>
    </message>
    <message>
        <source>对应的最高转速：</source>
        <translation>Max speed:</translation>
    </message>
    <message>
        <source>内部给定：</source>
        <translation>Setpoint:</translation>
    </message>
    <message>
        <source>霍尔传感器:</source>
        <translation>Hall sensors:</translation>
    </message>
    <message>
        <source>电机极对数:</source>
        <translation>Pole pairs:</translation>
    </message>
    <message>
        <source>输入选择:</source>
        <translation>Speed command:</translation>
    </message>
    <message>
        <source>速度限制:</source>
        <translation>Speed limit:</translation>
    </message>
    <message>
        <source>加速时间:</source>
        <translation>Accel time:</translation>
    </message>
    <message>
        <source>减速时间:</source>
        <translation>Decel time:</translation>
    </message>
    <message>
        <source>第0 段速:</source>
        <translation>Speed 0:</translation>
    </message>
    <message>
        <source>第1 段速:</source>
        <translation>Speed 1:</translation>
    </message>
    <message>
        <source>第2 段速:</source>
        <translation>Speed 2:</translation>
    </message>
    <message>
        <source>第3 段速:</source>
        <translation>Speed 3:</translation>
    </message>
    <message>
        <source>第4 段速:</source>
        <translation>Speed 4:</translation>
    </message>
    <message>
        <source>第5 段速:</source>
        <translation>Speed 5:</translation>
    </message>
    <message>
        <source>第6 段速:</source>
        <translation>Speed 6:</translation>
    </message>
    <message>
        <source>第7 段速:</source>
        <translation>Speed 7:</translation>
    </message>
    <message>
        <source>模拟输入电压:</source>
        <translation>Analog in:</translation>
    </message>
    <message>
        <source>反馈电流：</source>
        <translation>Current fbk:</translation>
    </message>
    <message>
        <source>使能信号：</source>
        <translation>Enable:</translation>
    </message>
    <message>
        <source>刹车信号：</source>
        <translation>Brake:</translation>
    </message>
    <message>
        <source>方向信号：</source>
        <translation>Direction:</translation>
    </message>
    <message>
        <source>门限速度：</source>
        <translation>Threshold:</translation>
    </message>
    <message>
        <source>现有的文件无法读取</source>
        <translation>the existing file cannot be read</translation>
    </message>
    <message>
        <source>这是一个文件夹，不是文件</source>
        <translation>this is a folder, not a file</translation>
    </message>
    <message>
        <source>这不是普通文件（设备、管道或套接字），不能写入</source>
        <translation>this is not a regular file (a device, a pipe or a socket) and is not written</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>The disk is full</translation>
    </message>
    <message>
        <source>全部搜索</source>
        <translation>Search all</translation>
    </message>
    <message>
        <source>搜索在找到第一个驱动器时停止；全部搜索最长约需 %1 秒。</source>
        <translation>Search stops at the first driver found; Search all takes up to about %1 s.</translation>
    </message>
    <message>
        <source>请连接直流无刷驱动器，并选择与之相连的串口打开!</source>
        <translation>Connect the brushless DC motor driver, then select and open its serial port!</translation>
    </message>
    <message>
        <source>上传中断: 已写入 %1/%2</source>
        <translation>Upload interrupted: %1/%2 written</translation>
    </message>
    <message>
        <source>停在: %1</source>
        <translation>Stopped at: %1</translation>
    </message>
    <message>
        <source>测量完成</source>
        <translation>Measured</translation>
    </message>
    <message>
        <source>未达到目标转速</source>
        <translation>The target speed was not reached</translation>
    </message>
    <message>
        <source>未达到起始转速</source>
        <translation>The start speed was not reached</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>驱动器报警</source>
        <translation>Driver alarm</translation>
    </message>
    <message>
        <source>驱动器报警，请先清除报警</source>
        <translation>Driver alarm: clear the alarms first</translation>
    </message>
    <message>
        <source>转速超过速度限制</source>
        <translation>A speed above the speed limit</translation>
    </message>
    <message>
        <source>串口已关闭</source>
        <translation>Port closed</translation>
    </message>
</context>
<context>
    <name>bldcfg::AnalogInputDialog</name>
    <message>
        <source>模拟量输入</source>
        <translation>Analog input</translation>
    </message>
    <message>
        <source>模拟输入5V
对应的最高转速：</source>
        <translation>Analog 5 V
Max speed:</translation>
    </message>
</context>
<context>
    <name>bldcfg::DriverScanDialog</name>
    <message>
        <source>波特率 %1, 终端号 %2</source>
        <translation>Baud %1, address %2</translation>
    </message>
    <message>
        <source>搜索驱动器</source>
        <translation>Driver search</translation>
    </message>
    <message>
        <source>正在尝试:</source>
        <translation>Trying:</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>已找到的驱动器:</source>
        <translation>Drivers found:</translation>
    </message>
    <message>
        <source>正在尝试: %1</source>
        <translation>Trying: %1</translation>
    </message>
    <message>
        <source>波特率 %1, 终端号 %2, 型号码 %3 (%4)</source>
        <translation>Baud %1, address %2, model code %3 (%4)</translation>
    </message>
    <message>
        <source>使用</source>
        <translation>Use</translation>
    </message>
</context>
<context>
    <name>bldcfg::InternalSpeedDialog</name>
    <message>
        <source>内部给定设置</source>
        <translation>Internal setpoint</translation>
    </message>
    <message>
        <source>内部给定：</source>
        <translation>Setpoint:</translation>
    </message>
</context>
<context>
    <name>bldcfg::MainWindow</name>
    <message>
        <source>关闭串口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source> - 串口已断开, 等待重新连接</source>
        <translation> - port disconnected, waiting to reconnect</translation>
    </message>
    <message>
        <source>直流无刷驱动器配置软件 TORVA</source>
        <translation>BLDC Driver Configurator TORVA</translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>实时监视</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>搜索驱动器</source>
        <translation>Driver search</translation>
    </message>
    <message>
        <source>找到多个驱动器，请选择一个:</source>
        <translation>Several drivers answered. Choose one:</translation>
    </message>
    <message>
        <source>通信设置</source>
        <translation>Communication</translation>
    </message>
    <message>
        <source>串行口：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud:</translation>
    </message>
    <message>
        <source>终端号：</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>参数操作</source>
        <translation>Operations</translation>
    </message>
    <message>
        <source>将数据读入计算机</source>
        <translation>Read from driver</translation>
    </message>
    <message>
        <source>从文件装载</source>
        <translation>Load from file</translation>
    </message>
    <message>
        <source>保存参数到文件</source>
        <translation>Save to file</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>软件禁能</source>
        <translation>Disable drive</translation>
    </message>
    <message>
        <source>软件使能</source>
        <translation>Enable drive</translation>
    </message>
    <message>
        <source>保存EEPROM</source>
        <translation>Save EEPROM</translation>
    </message>
    <message>
        <source>速度相关的参数</source>
        <translation>Speed parameters</translation>
    </message>
    <message>
        <source>速度比例:</source>
        <translation>Speed Kp:</translation>
    </message>
    <message>
        <source>速度积分:</source>
        <translation>Speed Ki:</translation>
    </message>
    <message>
        <source>速度限制:</source>
        <translation>Speed limit:</translation>
    </message>
    <message>
        <source>加速时间:</source>
        <translation>Accel time:</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>减速时间:</source>
        <translation>Decel time:</translation>
    </message>
    <message>
        <source>门限速度：</source>
        <translation>Threshold:</translation>
    </message>
    <message>
        <source>电流参数</source>
        <translation>Current parameters</translation>
    </message>
    <message>
        <source>限流增益:</source>
        <translation>Limit gain:</translation>
    </message>
    <message>
        <source>电流限制:</source>
        <translation>Current limit:</translation>
    </message>
    <message>
        <source>过流时间:</source>
        <translation>OC time:</translation>
    </message>
    <message>
        <source>输入方式</source>
        <translation>Input mode</translation>
    </message>
    <message>
        <source>输入选择:</source>
        <translation>Speed command:</translation>
    </message>
    <message>
        <source>模拟输入</source>
        <translation>Analog input</translation>
    </message>
    <message>
        <source>PWM输入</source>
        <translation>PWM input</translation>
    </message>
    <message>
        <source>内部给定</source>
        <translation>Internal</translation>
    </message>
    <message>
        <source>多段速模式一</source>
        <translation>Multi-speed 1</translation>
    </message>
    <message>
        <source>多段速模式二</source>
        <translation>Multi-speed 2</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Configure</translation>
    </message>
    <message>
        <source>电机参数</source>
        <translation>Motor parameters</translation>
    </message>
    <message>
        <source>霍尔传感器:</source>
        <translation>Hall sensors:</translation>
    </message>
    <message>
        <source>电机极对数:</source>
        <translation>Pole pairs:</translation>
    </message>
    <message numerus="yes">
        <source>%n对极</source>
        <translation>
            <numerusform>%n pair</numerusform>
            <numerusform>%n pairs</numerusform>
        </translation>
    </message>
    <message>
        <source>控制信号极性</source>
        <translation>Signal polarity</translation>
    </message>
    <message>
        <source>使能信号：</source>
        <translation>Enable:</translation>
    </message>
    <message>
        <source>低电平有效</source>
        <translation>Active low</translation>
    </message>
    <message>
        <source>高电平有效</source>
        <translation>Active high</translation>
    </message>
    <message>
        <source>方向信号：</source>
        <translation>Direction:</translation>
    </message>
    <message>
        <source>低电平正转</source>
        <translation>Low = FWD</translation>
    </message>
    <message>
        <source>高电平正转</source>
        <translation>High = FWD</translation>
    </message>
    <message>
        <source>刹车信号：</source>
        <translation>Brake:</translation>
    </message>
    <message>
        <source>高电平刹车</source>
        <translation>High = brake</translation>
    </message>
    <message>
        <source>低电平刹车</source>
        <translation>Low = brake</translation>
    </message>
    <message>
        <source>模拟输入参数</source>
        <translation>Analog inputs</translation>
    </message>
    <message>
        <source>电源电压：</source>
        <translation>Bus voltage:</translation>
    </message>
    <message>
        <source>模拟输入电压:</source>
        <translation>Analog in:</translation>
    </message>
    <message>
        <source>ADC偏置：</source>
        <translation>ADC offset:</translation>
    </message>
    <message>
        <source>监视参数</source>
        <translation>Monitoring</translation>
    </message>
    <message>
        <source>给定速度：</source>
        <translation>Speed cmd:</translation>
    </message>
    <message>
        <source>反馈速度：</source>
        <translation>Speed fbk:</translation>
    </message>
    <message>
        <source>反馈电流：</source>
        <translation>Current fbk:</translation>
    </message>
    <message>
        <source>IO状态</source>
        <translation>I/O status</translation>
    </message>
    <message>
        <source>使能信号:</source>
        <translation>Enable:</translation>
    </message>
    <message>
        <source>方向信号:</source>
        <translation>Direction:</translation>
    </message>
    <message>
        <source>刹车信号:</source>
        <translation>Brake:</translation>
    </message>
    <message>
        <source>霍尔信号:</source>
        <translation>Hall signals:</translation>
    </message>
    <message>
        <source>多段速输入:</source>
        <translation>Speed inputs:</translation>
    </message>
    <message>
        <source>报警信息</source>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>短路：</source>
        <translation>Short circuit:</translation>
    </message>
    <message>
        <source>霍尔值异常：</source>
        <translation>Hall value fault:</translation>
    </message>
    <message>
        <source>霍尔相位异常：</source>
        <translation>Hall phase fault:</translation>
    </message>
    <message>
        <source>过流：</source>
        <translation>Overcurrent:</translation>
    </message>
    <message>
        <source>母线电压过低：</source>
        <translation>Bus undervoltage:</translation>
    </message>
    <message>
        <source>母线电压过高：</source>
        <translation>Bus overvoltage:</translation>
    </message>
    <message>
        <source>软件禁能：</source>
        <translation>Software disable:</translation>
    </message>
    <message>
        <source>清除报警</source>
        <translation>Clear alarms</translation>
    </message>
    <message>
        <source>新的语言将在下次启动程序时生效。</source>
        <translation>The new language applies from the next start of the program.</translation>
    </message>
    <message>
        <source>无法保存设置文件 %1：%2</source>
        <translation>Cannot save the settings file %1: %2</translation>
    </message>
    <message>
        <source>
在操作软件之前请先阅读以下内容

1，确认驱动器与计算机正确硬件相连，然后选择并打开串口

2，使用 本软件应遵守 &quot;’读-改-写&quot;  的原则。按&quot;将数据读入计算机&quot;将显示各项数据。然后要对更
      改的值进行更改，更改后按回车键后数据才生效。

3，如果要想连续观测参数，请到&quot;实时监视&quot;页按&quot;开始监视&quot;。

4，调整参数后请按‘&quot;保存EEPROM&quot;进行保存，防止掉电后参数丢失。保存EEPROM时要停机
      才能保存，否则可能对电机产生损害。

5，具体参数设置及内容说明请参考软件说明书。</source>
        <translation>
Please read the following before you operate the software.

1. Connect the driver to the computer, then select and open its serial port.

2. Follow the &quot;read - modify - write&quot; rule. Press &quot;Read from driver&quot; to show every value. Then change
      the values you want to change; a changed value takes effect only when you press Enter.

3. To watch the parameters continuously, press &quot;Start monitoring&quot; on the &quot;Monitor&quot; page.

4. After adjusting parameters, press &quot;Save EEPROM&quot; so that they are not lost at power-off. Stop the
      motor before you save to EEPROM, otherwise the motor may be damaged.

5. For the settings of each parameter and its meaning, see the software manual.</translation>
    </message>
    <message>
        <source>串口 %1   波特率 %2   终端号 %3</source>
        <translation>Port %1   baud rate %2   terminal number %3</translation>
    </message>
    <message>
        <source>实时监视：按&quot;开始监视&quot;连续读取驱动器，复选框显示各值的当前值。未应答时曲线断开，灰色区域标出这段时间，鼠标指向它显示原因。滚轮缩放时间轴，Ctrl+滚轮缩放鼠标下的数值轴；缩放或拖动时画面暂停，按&quot;继续&quot;返回。&quot;保存图片&quot;保存带图例、时间和驱动器信息的 PNG 图片。&quot;采样内容&quot;选&quot;仅曲线通道&quot;时只读取勾选的曲线和报警所需的寄存器，采样更快。
记录：按&quot;开始记录&quot;，每次采样在 CSV 文件中写一行，未应答的读取也写一行并注明原因，直到按&quot;停止记录&quot;。</source>
        <translation>Monitoring: &quot;Start monitoring&quot; reads the driver continuously; each check box shows its value. Where replies were missed the traces break, and a grey band tells why when pointed at. The wheel zooms the time axis, Ctrl+wheel the value axis under the mouse; zooming or dragging pauses the view until &quot;Resume&quot;. &quot;Save image&quot; saves a PNG with the legend, the time and the driver. &quot;Sample: Curves only&quot; reads only the registers of the ticked curves and the alarms, for more samples a second.
Recording: &quot;Start recording&quot; writes a CSV row for each sample, and one with its reason for each missed reply, until &quot;Stop recording&quot;.</translation>
    </message>
    <message>
        <source>串口断开后没有重新连接</source>
        <translation>the port was disconnected and not reconnected</translation>
    </message>
    <message>
        <source> - 串口已断开, %1 上是另一个设备, 等待原来的设备</source>
        <translation> - port disconnected, another device is at %1, waiting for the original one</translation>
    </message>
    <message>
        <source>串口已断开，等待重新连接，监视将继续</source>
        <translation>Port disconnected, waiting to reconnect; monitoring will resume</translation>
    </message>
    <message>
        <source>搜索驱动器，监视已停止</source>
        <translation>Driver search, monitoring stopped</translation>
    </message>
    <message>
        <source>阶跃响应</source>
        <translation>Step response</translation>
    </message>
    <message>
        <source>阶跃响应测试中，监视已停止</source>
        <translation>Step test running, monitoring stopped</translation>
    </message>
</context>
<context>
    <name>bldcfg::MonitorPage</name>
    <message>
        <source>尽快</source>
        <translation>Fastest</translation>
    </message>
    <message>
        <source>开始监视</source>
        <translation>Start monitoring</translation>
    </message>
    <message>
        <source>采样间隔：</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>开始记录</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>未监视</source>
        <translation>Not monitoring</translation>
    </message>
    <message>
        <source>停止监视</source>
        <translation>Stop monitoring</translation>
    </message>
    <message>
        <source>记录已停止，无法写入文件 %1：%2</source>
        <translation>Recording stopped, cannot write to file %1: %2</translation>
    </message>
    <message>
        <source>无法记录到文件 %1：%2</source>
        <translation>Cannot record to file %1: %2</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>记录文件 %1 未能完整写入：%2</source>
        <translation>Recording file %1 was not written completely: %2</translation>
    </message>
    <message>
        <source>异常应答 %1 次</source>
        <translation>exceptions: %1</translation>
    </message>
    <message>
        <source>异常应答 %1 次 (最后 %2)</source>
        <translation>exceptions: %1 (last %2)</translation>
    </message>
    <message>
        <source>无应答 %1 次</source>
        <translation>no reply: %1</translation>
    </message>
    <message>
        <source>应答损坏 %1 次</source>
        <translation>damaged: %1</translation>
    </message>
    <message>
        <source>上次采样 %1 s 前</source>
        <translation>last sample %1 s ago</translation>
    </message>
    <message>
        <source>应答损坏 %1 s</source>
        <translation>damaged replies for %1 s</translation>
    </message>
    <message>
        <source>异常应答 %1，%2 s</source>
        <translation>exception %1 for %2 s</translation>
    </message>
    <message>
        <source>无应答 %1 s</source>
        <translation>no reply for %1 s</translation>
    </message>
    <message>
        <source>采样 %1 次/秒</source>
        <translation>%1 samples/s</translation>
    </message>
    <message>
        <source>监视已停止</source>
        <translation>Monitoring stopped</translation>
    </message>
    <message>
        <source>采样 %1 个</source>
        <translation>%1 samples</translation>
    </message>
    <message>
        <source>%1（%2 串口恢复，记录继续）</source>
        <translation>%1 (port back at %2, recording goes on)</translation>
    </message>
    <message>
        <source>记录已结束，文件 %1：%2</source>
        <translation>Recording to %1 ended: %2</translation>
    </message>
    <message>
        <source>记录在恢复后继续</source>
        <translation>the recording goes on when the port is back</translation>
    </message>
    <message>
        <source>串口已关闭，监视已停止</source>
        <translation>Port closed, monitoring stopped</translation>
    </message>
    <message>
        <source>驱动器拒绝部分读取（异常应答 %1）</source>
        <translation>The driver refused a partial read (exception %1)</translation>
    </message>
    <message>
        <source>驱动器不应答部分读取</source>
        <translation>The driver does not answer a partial read</translation>
    </message>
    <message>
        <source>，已改为读取全部寄存器</source>
        <translation>; reading all registers instead</translation>
    </message>
    <message>
        <source>采样内容：</source>
        <translation>Sample:</translation>
    </message>
    <message>
        <source>全部寄存器</source>
        <translation>All registers</translation>
    </message>
    <message>
        <source>仅曲线通道</source>
        <translation>Curves only</translation>
    </message>
    <message>
        <source>仅曲线通道：只读取勾选的曲线和报警指示所需的寄存器，采样更快</source>
        <translation>Curves only: read only the registers the ticked curves and the alarm lamps need, for more samples a second</translation>
    </message>
</context>
<context>
    <name>bldcfg::MultiSpeedMode1Dialog</name>
    <message>
        <source>多段速模式一(译码方式)</source>
        <translation>Multi-speed mode 1 (binary coded)</translation>
    </message>
</context>
<context>
    <name>bldcfg::MultiSpeedMode2Dialog</name>
    <message>
        <source>多段速模式二（IO独立输入）</source>
        <translation>Multi-speed mode 2 (one input each)</translation>
    </message>
    <message>
        <source>IO位选输入模式</source>
        <translation>Input per speed</translation>
    </message>
</context>
<context>
    <name>bldcfg::PortErrorText</name>
    <message>
        <source>未选择串口</source>
        <translation>no port selected</translation>
    </message>
    <message>
        <source>串口不存在</source>
        <translation>the port does not exist</translation>
    </message>
    <message>
        <source>串口正被另一个程序使用</source>
        <translation>another program is using the port</translation>
    </message>
    <message>
        <source>没有打开串口的权限。
请把当前用户加入 dialout 组 (sudo usermod -aG dialout $USER)，重新登录后再试。</source>
        <translation>permission denied.
Add your user to the group dialout (sudo usermod -aG dialout $USER), log in again and retry.</translation>
    </message>
    <message>
        <source>波特率无效</source>
        <translation>invalid baud rate</translation>
    </message>
    <message>
        <source>串口 %1 无法设为 %2 波特: %3</source>
        <translation>Cannot set serial port %1 to %2 baud: %3</translation>
    </message>
    <message>
        <source>无法打开串口: %1</source>
        <translation>Cannot open the serial port: %1</translation>
    </message>
    <message>
        <source>无法打开串口 %1: %2</source>
        <translation>Cannot open serial port %1: %2</translation>
    </message>
</context>
<context>
    <name>bldcfg::PwmInputDialog</name>
    <message>
        <source>PWM输入</source>
        <translation>PWM input</translation>
    </message>
    <message>
        <source>PWM 占空比100%对应:</source>
        <translation>Speed at 100% PWM duty:</translation>
    </message>
</context>
<context>
    <name>bldcfg::SpeedDialogWindow</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>默认转速:</source>
        <translation>Default speed:</translation>
    </message>
</context>
<context>
    <name>bldcfg::StepResponsePage</name>
    <message>
        <source>速度比例</source>
        <translation>Speed Kp</translation>
    </message>
    <message>
        <source>速度积分</source>
        <translation>Speed Ki</translation>
    </message>
    <message>
        <source>加速时间 s</source>
        <translation>Accel s</translation>
    </message>
    <message>
        <source>减速时间 s</source>
        <translation>Decel s</translation>
    </message>
    <message>
        <source>上升时间 s</source>
        <translation>Rise s</translation>
    </message>
    <message>
        <source>超调 %</source>
        <translation>Overshoot %</translation>
    </message>
    <message>
        <source>调节时间 s</source>
        <translation>Settling s</translation>
    </message>
    <message>
        <source>稳态误差 RPM</source>
        <translation>Error RPM</translation>
    </message>
    <message>
        <source>峰值 RPM</source>
        <translation>Peak RPM</translation>
    </message>
    <message>
        <source>样本数</source>
        <translation>Samples</translation>
    </message>
    <message>
        <source>采样率 /s</source>
        <translation>Rate /s</translation>
    </message>
    <message>
        <source>返回起始转速</source>
        <translation>Step back</translation>
    </message>
    <message>
        <source>开始测试</source>
        <translation>Start test</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>保存曲线</source>
        <translation>Save curve</translation>
    </message>
    <message>
        <source>时间 (s)</source>
        <translation>Time (s)</translation>
    </message>
    <message>
        <source>反馈速度 (RPM)</source>
        <translation>Feedback speed (RPM)</translation>
    </message>
    <message>
        <source>起始转速</source>
        <translation>Start speed</translation>
    </message>
    <message>
        <source>目标转速</source>
        <translation>Target speed</translation>
    </message>
    <message>
        <source>采样时长</source>
        <translation>Sampling time</translation>
    </message>
    <message>
        <source>请连接伺服驱动器，并选择与之相连的串口打开!</source>
        <translation>Connect the driver, then select and open its serial port!</translation>
    </message>
    <message>
        <source>目标转速与起始转速相同</source>
        <translation>The target speed is the start speed</translation>
    </message>
    <message>
        <source>电机将转动到 %1 RPM，请确认电机可以安全运行。</source>
        <translation>The motor will turn at up to %1 RPM. Make sure it can run safely.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>测量中</source>
        <translation>Measuring</translation>
    </message>
    <message>
        <source>；输入选择、内部给定或软件禁能未能恢复</source>
        <translation>; input mode, internal setpoint or software disable could not be put back</translation>
    </message>
    <message>
        <source>速度比例 %1 速度积分 %2</source>
        <translation>Speed Kp %1 Speed Ki %2</translation>
    </message>
    <message>
        <source>无法保存 %1：%2</source>
        <translation>Cannot save %1: %2</translation>
    </message>
    <message>
        <source>测试中</source>
        <translation>Testing</translation>
    </message>
</context>
<context>
    <name>bldcfg::TrendPlot</name>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save image</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>速度 (RPM)</source>
        <translation>Speed (RPM)</translation>
    </message>
    <message>
        <source>电流 (A)</source>
        <translation>Current (A)</translation>
    </message>
    <message>
        <source>电压 (V)</source>
        <translation>Voltage (V)</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>10 秒</source>
        <translation>10 s</translation>
    </message>
    <message>
        <source>1 分钟</source>
        <translation>1 min</translation>
    </message>
    <message>
        <source>10 分钟</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>%1 至 %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>型号 0x%1</source>
        <translation>model 0x%1</translation>
    </message>
    <message>
        <source>无法保存图片 %1：%2</source>
        <translation>Cannot save the image %1: %2</translation>
    </message>
    <message>
        <source>应答损坏</source>
        <translation>damaged reply</translation>
    </message>
    <message>
        <source>异常应答 %1</source>
        <translation>exception reply %1</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>虚拟驱动器无法启动: %1</source>
        <translation>The virtual driver cannot start: %1</translation>
    </message>
</context>
</TS>
